#pragma once

namespace veltrix::platform {

/// Gives the event loop a turn from inside a long loop on the UI thread, so
/// Stop, repaints and clicks get through. The window's implementation only runs
/// the event loop when enough time has passed since the last real turn, so a
/// loop may yield as often as it likes.
class Yielder {
 public:
  virtual ~Yielder() = default;
  virtual void Yield() = 0;
};

/// For the command line and tests: yielding does nothing.
class NullYielder final : public Yielder {
 public:
  void Yield() override {}
};

/// For tests: counts the yields and can run an action at a chosen one.
class CountingYielder final : public Yielder {
 public:
  void Yield() override { ++count; }
  long count = 0;
};

}  // namespace veltrix::platform
