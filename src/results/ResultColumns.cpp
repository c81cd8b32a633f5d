#include "results/ResultColumns.h"

namespace veltrix::results {

const std::array<ColumnSpec, kResultColumnCount>& SetupResultColumns() {
  static constexpr std::array<ColumnSpec, kResultColumnCount> kColumns{{
      {ResultColumn::Check, " ", 20, false},
      {ResultColumn::FileName, "File Name", 128, false},
      {ResultColumn::Path, "Path", 300, false},
      {ResultColumn::Group, "Group", 54, false},
      {ResultColumn::Size, "Size", 54, false},
      {ResultColumn::SizeByte, "SizeByte", 0, false},
      {ResultColumn::FullPath, "Full Path", 0, false},
      {ResultColumn::Managed, "Managed", 0, false},
  }};
  return kColumns;
}

}  // namespace veltrix::results
