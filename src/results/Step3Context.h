#pragma once

// What every Step 3 operation works on: the rows, the screen elements around
// the grid, the event-loop yield, and the inputs of the summary line.

#include <string>

#include "platform/Yielder.h"
#include "results/ResultRow.h"
#include "results/Step3Surface.h"

namespace veltrix::results {

struct SummaryInputs {
  /// The number of files the last scan collected, as lblTotalFiles shows it.
  std::string totalFilesText;
  /// The locale's decimal separator for FormatSize.
  char decimalPoint = '.';
};

struct Step3Context {
  ResultList& list;
  Step3Surface& surface;
  platform::Yielder& yielder;
  SummaryInputs summary;
};

}  // namespace veltrix::results
