#include "results/MatchText.h"

#include <fmt/format.h>

#include "scan/ScanSettings.h"

namespace veltrix::results {

std::string_view AccuracyName(int accuracy) {
  switch (accuracy) {
    case scan::kAccuracyExact: return "exact";
    case scan::kAccuracyLow: return "low";
    case scan::kAccuracyModerate: return "moderate";
    case scan::kAccuracyHigh: return "high";
    default: return {};
  }
}

std::string MatchLine(int accuracy, scan::GroupMatch match, int pictureDistance) {
  if (match == scan::GroupMatch::SimilarPicture) {
    return fmt::format("Match: similar picture ({} of 64 bits differ)", pictureDistance);
  }
  if (accuracy == scan::kAccuracyExact && match == scan::GroupMatch::Digest) {
    return "Match: same 128-bit digest (cache)";
  }
  if (accuracy == scan::kAccuracyExact) return "Match: every byte compared";
  std::string name(AccuracyName(accuracy));
  if (name.empty()) return {};
  name.front() = static_cast<char>(name.front() - 'a' + 'A');
  return fmt::format("Match: sampled at {} positions ({})", accuracy, name);
}

}  // namespace veltrix::results
