/*
 * Turns a scan's accuracy and a row's match kind into the preview's one-line match description.
 * MatchLine handles similar pictures first, then exact matching, and otherwise builds a sampled
 * line from AccuracyName with its first letter raised.
 */
#include "results/MatchText.h"

#include <fmt/format.h>

#include "scan/ScanSettings.h"

namespace veltrix::results {

std::string_view AccuracyName(scan::Accuracy accuracy) {
  if (accuracy == scan::kAccuracyExact) return "exact";
  if (accuracy == scan::kAccuracyLow) return "low";
  if (accuracy == scan::kAccuracyModerate) return "moderate";
  if (accuracy == scan::kAccuracyHigh) return "high";
  // An accuracy equal to none of the four constants gives an empty view, which MatchLine turns
  // into an empty line.
  return {};
}

std::string MatchLine(std::optional<scan::Accuracy> accuracy, scan::GroupMatch match, int pictureDistance) {
  if (match == scan::GroupMatch::SimilarPicture) {
    return fmt::format("Match: similar picture ({} of 64 bits differ)", pictureDistance);
  }
  // Similar pictures are handled above, so they get their line even when the accuracy is unknown.
  if (!accuracy) return {};
  if (accuracy->exact()) {
    return match == scan::GroupMatch::Digest ? "Match: same 128-bit digest (cache)" : "Match: every byte compared";
  }
  std::string name(AccuracyName(*accuracy));
  if (name.empty()) return {};
  // All four names start with a lower-case ASCII letter, so this raises it: "moderate" becomes
  // "Moderate".
  name.front() = static_cast<char>(name.front() - 'a' + 'A');
  return fmt::format("Match: sampled at {} positions ({})", accuracy->samples(), name);
}

}  // namespace veltrix::results
