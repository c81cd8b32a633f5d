#pragma once

// The rhythm of a running scan: yielding to the event loop, noticing a stop
// request and asking about it, keeping the elapsed time (without the time a
// stop question stayed open), and passing the Step 2 values to the observer.

#include <atomic>
#include <string_view>

#include "platform/Clock.h"
#include "platform/Yielder.h"
#include "scan/ScanObserver.h"

namespace veltrix::scan {

class ScanPacer {
 public:
  ScanPacer(ScanObserver& observer, platform::Yielder& yielder, const platform::Clock& clock,
            bool crashProtection, std::atomic<bool>& stopRequested, std::atomic<bool>& aborted);

  /// Gives the event loop a turn when crash protection is on.
  void Yield();
  /// When a stop was requested, asks "Do you want to stop the search?". Yes
  /// winds the scan down: returns false from then on. No clears the request.
  bool CheckStop();
  bool aborted() const { return aborted_.load(); }
  /// Marks the scan as winding down and says so.
  void Abort();

  std::int64_t ElapsedSeconds() const;
  /// Seconds since `from`, as a fraction; for rates.
  double SecondsSince(platform::Clock::TimePoint from) const;
  platform::Clock::TimePoint Now() const { return clock_.Now(); }

  ScanProgress& progress() { return progress_; }
  /// Refreshes the elapsed time and hands the values to the observer.
  void Publish();
  void Message(std::string_view message) { observer_.OnMessage(message); }
  ScanObserver& observer() { return observer_; }

 private:
  ScanObserver& observer_;
  platform::Yielder& yielder_;
  const platform::Clock& clock_;
  bool crashProtection_;
  std::atomic<bool>& stopRequested_;
  std::atomic<bool>& aborted_;
  platform::Clock::TimePoint start_;
  platform::Clock::Duration paused_{};
  ScanProgress progress_;
};

}  // namespace veltrix::scan
