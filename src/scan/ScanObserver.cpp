/*
 * Builds the Step 2 status texts, formatting durations and folder paths with the paths helpers.
 */
#include "scan/ScanObserver.h"

namespace veltrix::scan {

std::string ElapsedText(const ScanProgress& progress) {
  return "Elapsed Time: " + paths::FormatDuration(progress.elapsedSeconds);
}

std::string RemainingText(const ScanProgress& progress) {
  // No estimate yet: nullopt shows the Calculating text instead of a duration.
  if (!progress.remainingSeconds) return "Time Remaining: Calculating...";
  return "Time Remaining: " + paths::FormatDuration(*progress.remainingSeconds);
}

std::string ReadingFolderMessage(std::string_view folder) {
  return "Reading folder: " + paths::DisplayPath(folder);
}

}  // namespace veltrix::scan
