/*
 * Sends SIGINT at the moment VELTRIX_CLI_INTERRUPT_AT names: "scan" on the first progress report,
 * or "step:N" when the reported step count equals N.
 */
#include "cli/InterruptHook.h"

#include <signal.h>

#include <cstdlib>
#include <optional>
#include <string_view>

namespace veltrix::cli {
namespace {

constexpr const char* kVariable = "VELTRIX_CLI_INTERRUPT_AT";

std::string_view Moment() {
  const char* value = std::getenv(kVariable);
  return value == nullptr ? std::string_view{} : std::string_view{value};
}

/// N of "step:N", or none when the hook names no step.
std::optional<std::size_t> StepToInterruptAfter() {
  constexpr std::string_view prefix = "step:";
  const std::string_view moment = Moment();
  // Any other value gives no step, as does a non-digit after "step:". "step:" alone parses as 0.
  if (moment.substr(0, prefix.size()) != prefix) return std::nullopt;
  std::size_t n = 0;
  for (const char c : moment.substr(prefix.size())) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::size_t>(c - '0');
  }
  return n;
}

}  // namespace

void InterruptIfAskedDuringScan() {
  // The flag is static, so "scan" fires at most once per run.
  static bool raised = false;
  if (raised || Moment() != "scan") return;
  raised = true;
  ::raise(SIGINT);
}

void InterruptIfAskedAfterStep(std::size_t stepsReported) {
  // The variable is parsed once, on the first call, and cached for later calls.
  static const std::optional<std::size_t> step = StepToInterruptAfter();
  if (step && *step == stepsReported) ::raise(SIGINT);
}

}  // namespace veltrix::cli
