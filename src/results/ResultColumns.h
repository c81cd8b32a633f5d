#pragma once

// The grid's columns as data, so the view builds them from one table.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "results/ResultRow.h"

namespace veltrix::results {

struct ColumnSpec {
  ResultColumn column;
  std::string_view caption;
  int widthPixels;  // 0 hides the column: it carries data for the program only
  bool resizable;
};

/// The columns a view shows: those before the first hidden one. The hidden
/// columns carry data for the program only, which the rows hold themselves,
/// so views (and assistive technology) never see them.
inline constexpr int kShownColumnCount = 5;

/// The eight columns in position order. The user can drag the edges of File
/// Name, Path and Size; the Path column otherwise follows the window.
const std::array<ColumnSpec, kResultColumnCount>& SetupResultColumns();

/// The texts FormatSize gives at the top of each of its rows up to 999 GB
/// ("1023 bytes", "10.00 KB", "100.0 KB", "999 KB", ...): the Size column is
/// made as wide as the widest of them.
std::vector<std::string> WidestSizeTexts(char decimalPoint);

}  // namespace veltrix::results
