/*
 * Holds the grid's fixed column table and the sample size texts that set the Size column's width.
 */
#include "results/ResultColumns.h"

#include "paths/Formatters.h"

namespace veltrix::results {

// This ties kShownColumnCount to the position of the first hidden column, so moving the boundary
// without updating the count fails to compile.
static_assert(static_cast<int>(ResultColumn::SizeByte) == kShownColumnCount,
              "the hidden columns follow the shown ones");

const std::array<ColumnSpec, kResultColumnCount>& SetupResultColumns() {
  // The entries follow ResultColumn order, so a column's numeric value indexes its spec; width 0
  // marks the three hidden columns.
  static constexpr std::array<ColumnSpec, kResultColumnCount> kColumns{{
      {ResultColumn::Check, " ", 20, false},
      {ResultColumn::FileName, "File Name", 128, true},
      {ResultColumn::Path, "Path", 300, true},
      {ResultColumn::Group, "Group", 54, false},
      {ResultColumn::Size, "Size", 54, true},
      {ResultColumn::SizeByte, "SizeByte", 0, false},
      {ResultColumn::FullPath, "Full Path", 0, false},
      {ResultColumn::Managed, "Managed", 0, false},
  }};
  return kColumns;
}

std::vector<std::string> WidestSizeTexts(char decimalPoint) {
  constexpr paths::ByteCount kKB = 1024;
  std::vector<std::string> texts{paths::FormatSize(kKB - 1, decimalPoint)};
  // The unit takes the values 1024, 1024² and 1024³, and each adds the texts for 10, 100 and 1000
  // units minus one byte (10·1024−1 = 10239 first). With the 1023-byte text that makes ten texts.
  for (paths::ByteCount unit = kKB; unit <= kKB * kKB * kKB; unit *= kKB) {
    for (const paths::ByteCount bound : {10 * unit, 100 * unit, 1000 * unit}) {
      texts.push_back(paths::FormatSize(bound - 1, decimalPoint));
    }
  }
  return texts;
}

}  // namespace veltrix::results
