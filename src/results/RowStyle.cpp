/*
 * Picks a row's text colour, strike-through and check box from its resolved state alone.
 */
#include "results/RowStyle.h"

namespace veltrix::results {

RowStyle StyleOf(const ResultRow& row) {
  if (row.managed) return {kResolvedTextColor, true, false};
  return {kTextColor, false, true};
}

}  // namespace veltrix::results
