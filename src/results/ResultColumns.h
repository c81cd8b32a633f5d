#pragma once

// The grid's columns as data, so the view builds them from one table.

#include <array>
#include <string_view>

#include "results/ResultRow.h"

namespace veltrix::results {

struct ColumnSpec {
  ResultColumn column;
  std::string_view caption;
  int widthPixels;  // 0 hides the column: it carries data for the program only
  bool resizable;
};

/// The eight columns in position order; none can be resized by the user.
const std::array<ColumnSpec, kResultColumnCount>& SetupResultColumns();

}  // namespace veltrix::results
