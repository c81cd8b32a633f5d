#pragma once

#include <chrono>

#include "platform/Yielder.h"

namespace veltrix::platform {

/// Runs the Qt event loop from inside a long loop, but only when at least
/// kInterval has passed since the last real turn, so a loop may yield per file
/// or per byte pair and still run at full speed.
class QtYielder final : public Yielder {
 public:
  static constexpr std::chrono::milliseconds kInterval{15};

  void Yield() override;

 private:
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace veltrix::platform
