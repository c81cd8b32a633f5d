#pragma once

// One scan from start to wind-down, and the tables it leaves behind. The
// window, the command line and the tests each drive it with their own
// observer, yielder and clock.

#include <atomic>

#include "platform/Clock.h"
#include "platform/Yielder.h"
#include "scan/ContentCache.h"
#include "scan/FolderWalk.h"
#include "scan/ScanObserver.h"
#include "scan/ScanSettings.h"
#include "scan/ScanTables.h"

namespace veltrix::scan {

enum class ScanEnd {
  Completed,  // the scan ran to its end (possibly cut short by Max Results)
  Aborted,    // the user confirmed the stop question
};

enum class ScanStages {
  WalkAndCompare,
  WalkOnly,  // collect the files and stop there (benchmarks of the walk)
};

struct ScanOutcome {
  ScanEnd end = ScanEnd::Completed;
  WalkEnd walkEnd = WalkEnd::Complete;
  ScanProgress progress;  // the final Step 2 values
  Accuracy accuracy = kAccuracyExact;  // how the groups were matched
  LeftOutCounts leftOut;          // what the walk's filters left out
  CacheCounts cache;              // what the content cache settled
};

class DuplicateScanner {
 public:
  /// `fileCapacity`: how many files a scan collects at most (the window's
  /// tables); kNoFileLimit for none.
  explicit DuplicateScanner(std::size_t fileCapacity = kTableCapacity);

  /// Clears the tables, walks, compares and winds down. A stop request left
  /// over from before is dropped first, so a scan never opens with the stop
  /// question.
  ScanOutcome RunScan(const ScanRequest& request, ScanObserver& observer,
                      platform::Yielder& yielder, const platform::Clock& clock,
                      ScanStages stages = ScanStages::WalkAndCompare);

  /// The Stop button (and Ctrl-C): the running scan asks at its next check.
  /// Safe to call from a signal handler.
  void RequestStop() { stopRequested_.store(true); }
  bool IsStopRequested() const { return stopRequested_.load(); }
  /// True while the scan winds down after a confirmed stop, and after it.
  bool IsAborted() const { return aborted_.load(); }
  bool IsRunning() const { return running_; }

  const FolderTable& searchFolders() const { return searchFolders_; }
  const FolderTable& excludeFolders() const { return excludeFolders_; }
  const FileTable& files() const { return files_; }
  const DuplicateTable& duplicates() const { return duplicates_; }

 private:
  FolderTable searchFolders_;
  FolderTable excludeFolders_;
  FileTable files_;
  DuplicateTable duplicates_;
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> aborted_{false};
  bool running_ = false;
};

}  // namespace veltrix::scan
