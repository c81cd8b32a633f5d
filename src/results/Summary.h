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

/// The same line with its pieces closer together, for a status line too
/// narrow for the full spacing: every run of spaces becomes one, the brackets
/// hug the size, and the trailing space goes. No piece is dropped.
std::string CompactSummaryText(std::string_view text);

/// Writes Step3SummaryText to the status line.
void UpdateStep3Summary(const Step3Context& context);

}  // namespace veltrix::results
