#pragma once

// How closely a scan compares files of one size: every byte (Exact), or the
// bytes at a number of sample positions (see SamplePositions).

#include <ostream>

namespace veltrix::scan {

class Accuracy {
 public:
  /// Two files match only when every byte is equal.
  static constexpr Accuracy Exact() { return Accuracy(0); }
  /// Two files match when their bytes at `count` sample positions agree;
  /// `count` is above 0.
  static constexpr Accuracy Samples(int count) { return Accuracy(count); }

  constexpr bool exact() const { return samples_ == 0; }
  /// The number of sample positions; 0 at Exact.
  constexpr int samples() const { return samples_; }

  constexpr bool operator==(const Accuracy&) const = default;

 private:
  constexpr explicit Accuracy(int samples) : samples_(samples) {}
  int samples_;
};

/// "exact" or "<n> samples", for test traces and logs.
inline std::ostream& operator<<(std::ostream& out, Accuracy accuracy) {
  if (accuracy.exact()) return out << "exact";
  return out << accuracy.samples() << " samples";
}

}  // namespace veltrix::scan
