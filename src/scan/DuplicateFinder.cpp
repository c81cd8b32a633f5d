#include "scan/DuplicateFinder.h"

#include <cmath>

#include "scan/ContentComparison.h"
#include "scan/FolderHandles.h"
#include "scan/ScanSettings.h"

namespace veltrix::scan {
namespace {

/// Updates the files-scanned count, the progress and the remaining time.
void ShowComparisonProgress(ScanPacer& pacer, std::size_t done, std::size_t total,
                            platform::Clock::TimePoint compareStart) {
  ScanProgress& progress = pacer.progress();
  progress.filesScanned = static_cast<std::int64_t>(done);
  progress.percent = total == 0 ? 0 : 100.0 * static_cast<double>(done) / static_cast<double>(total);
  const double seconds = pacer.SecondsSince(compareStart);
  const auto perSecond =
      seconds > 0 ? static_cast<std::int64_t>(static_cast<double>(done) / seconds) : 0;
  const auto left = static_cast<std::int64_t>(total - done);
  progress.remainingSeconds = (perSecond > 0 ? left / perSecond : 0) + 1;
  pacer.Publish();
}

void RecordGroup(const FileTable& files, std::size_t first, const std::vector<std::size_t>& members,
                 DuplicateTable& duplicates, ScanPacer& pacer) {
  ScanProgress& progress = pacer.progress();
  const int group = static_cast<int>(progress.groups);
  ++progress.groups;
  for (std::size_t member : members) {
    const std::size_t index = first + member;
    duplicates.Add({files.Path(index).Joined(), files.Size(index), group});
    ++progress.duplicates;
    progress.spaceUsed += files.Size(index);
  }
}

}  // namespace

void FindDuplicates(FileTable& files, DuplicateTable& duplicates, const FindSetup& setup,
                    ScanPacer& pacer) {
  files.SortBySizeThenPath();
  pacer.Publish();
  if (pacer.aborted()) {
    pacer.Message(kAbortingMessage);
    return;
  }
  pacer.Message(kFindingDuplicatesMessage);

  const auto compareStart = pacer.Now();
  const std::size_t total = files.size();
  const KeepGoing keepGoing = [&pacer] {
    pacer.Yield();
    return pacer.CheckStop();
  };

  FolderHandles folders;
  std::vector<FilePath> paths;
  std::size_t begin = 0;
  while (begin < total) {
    if (!pacer.CheckStop()) return;
    ShowComparisonProgress(pacer, begin, total, compareStart);

    const ByteCount size = files.Size(begin);
    std::size_t end = begin + 1;
    while (end < total && files.Size(end) == size) ++end;

    if (end - begin >= 2) {
      std::optional<MatchClasses> classes;
      if (size == 0) {
        classes.emplace();
        if (setup.searchZeroByte) {
          auto& all = classes->emplace_back();
          for (std::size_t k = 0; k < end - begin; ++k) all.push_back(k);
        }
      } else {
        paths.clear();
        for (std::size_t k = begin; k < end; ++k) paths.push_back(files.Path(k));
        classes = setup.accuracy == kAccuracyExact
                      ? ExactMatchClasses(folders, paths, size, keepGoing)
                      : SampleMatchClasses(folders, paths, size, setup.accuracy, keepGoing);
      }
      if (!classes) return;  // stopped part-way through this size: its groups are not kept
      for (const auto& members : *classes) RecordGroup(files, begin, members, duplicates, pacer);
    }
    begin = end;
    pacer.Yield();
  }
  ShowComparisonProgress(pacer, total, total, compareStart);
}

}  // namespace veltrix::scan
