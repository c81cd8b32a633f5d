#pragma once

// How the files of a list were matched, in words: for the preview's detail
// line and the command line's JSON.

#include <string>
#include <string_view>

#include <optional>

#include "scan/Accuracy.h"
#include "scan/GroupMatch.h"

namespace veltrix::results {

/// "exact", "low", "moderate" or "high"; "" for any other sample count.
std::string_view AccuracyName(scan::Accuracy accuracy);

/// "Match: every byte compared" at Exact, or "Match: same 128-bit digest
/// (cache)" for a group the content cache settled; "Match: sampled at N
/// positions (Low)" (or Moderate, High) for a sampled list; "" when unknown.
/// For similar pictures: "Match: similar picture (D of 64 bits differ)", D
/// being `pictureDistance`, the row's distance to its group's reference.
std::string MatchLine(std::optional<scan::Accuracy> accuracy, scan::GroupMatch match = scan::GroupMatch::Bytes,
                      int pictureDistance = 0);

}  // namespace veltrix::results
