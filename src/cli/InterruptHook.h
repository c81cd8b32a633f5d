#pragma once

// Ctrl-C at a chosen moment, for the program's own tests.
//
// VELTRIX_CLI_INTERRUPT_AT names the moment veltrix-cli sends itself SIGINT,
// exactly as if Ctrl-C were pressed then: "scan" at the scan's first progress
// report, "step:N" once the Nth action step has been reported. Unset (as for
// every user), nothing happens. The signal goes through the real handler, so
// a test sees what a user's Ctrl-C does without racing the program.

#include <cstddef>

namespace veltrix::cli {

/// Raises SIGINT if the hook asks for it at the scan's first progress report.
void InterruptIfAskedDuringScan();

/// Raises SIGINT if the hook asks for it once `stepsReported` steps are done.
void InterruptIfAskedAfterStep(std::size_t stepsReported);

}  // namespace veltrix::cli
