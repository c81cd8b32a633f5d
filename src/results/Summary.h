#pragma once

// The Step 3 status line that sums up the list.

#include <string>

#include "results/Step3Context.h"

namespace veltrix::results {

/// "Step 3. Manage Duplicates  -  Original Files: <total>;     Duplicates: <rows>;
/// Disk Space Used: <size>;     Selected: <n> / <rows>    ( <size> ) ", recomputed
/// from the rows each time. The size sums yield once per row.
std::string Step3SummaryText(const ResultList& list, platform::Yielder& yielder,
                             const SummaryInputs& inputs);

/// Writes Step3SummaryText to the status line.
void UpdateStep3Summary(const Step3Context& context);

}  // namespace veltrix::results
