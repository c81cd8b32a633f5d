/*
 * Implements the pacer: optional yielding, the stop question, and an elapsed clock that leaves out
 * the time spent waiting on that question. Every published ScanProgress gets its elapsed seconds
 * refreshed here.
 */
#include "scan/ScanPacer.h"

#include <chrono>
#include <cmath>

namespace veltrix::scan {

ScanPacer::ScanPacer(ScanObserver& observer, platform::Yielder& yielder,
                     const platform::Clock& clock, bool crashProtection,
                     std::atomic<bool>& stopRequested, std::atomic<bool>& aborted)
    : observer_(observer),
      yielder_(yielder),
      clock_(clock),
      crashProtection_(crashProtection),
      stopRequested_(stopRequested),
      aborted_(aborted),
      start_(clock.Now()) {}

void ScanPacer::Yield() {
  if (crashProtection_) yielder_.Yield();
}

// An abort wins over a pending request, and only a set request asks the observer. The time the
// question stayed open is added to paused_, and the request is cleared whatever the answer.
bool ScanPacer::CheckStop() {
  if (aborted_.load()) return false;
  if (!stopRequested_.load()) return true;
  const auto asked = clock_.Now();
  const bool stop = observer_.ConfirmStop();
  paused_ += clock_.Now() - asked;
  stopRequested_.store(false);
  if (!stop) return true;
  Abort();
  return false;
}

void ScanPacer::Abort() {
  aborted_.store(true);
  observer_.OnMessage(kAbortingMessage);
}

std::int64_t ScanPacer::ElapsedSeconds() const {
  // Paused time is subtracted before rounding; for example, 2500 ms gives 2 and 3500 ms gives 4.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(clock_.Now() - start_ -
                                                                        paused_).count();
  // Whole seconds, halves to even.
  return static_cast<std::int64_t>(std::nearbyint(static_cast<double>(ms) / 1000.0));
}

double ScanPacer::SecondsSince(platform::Clock::TimePoint from) const {
  return std::chrono::duration<double>(clock_.Now() - from).count();
}

void ScanPacer::Publish() {
  progress_.elapsedSeconds = ElapsedSeconds();
  observer_.OnProgress(progress_);
}

}  // namespace veltrix::scan
