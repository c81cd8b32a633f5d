#pragma once

// How the grid draws a row: resolved rows grey and struck through, without
// their check box.

#include <cstdint>

#include "results/ResultRow.h"

namespace veltrix::results {

/// A text colour as 0xRRGGBB.
inline constexpr RowColor kResolvedTextColor = 0x787878;  // red, green, blue 120
inline constexpr RowColor kTextColor = 0x000000;

struct RowStyle {
  RowColor textColor;
  bool struckThrough;
  /// Whether cell 0 shows its box. A resolved row keeps its checked state
  /// without a visible box, so the user cannot tick it.
  bool showsCheckBox;
};

RowStyle StyleOf(const ResultRow& row);

}  // namespace veltrix::results
