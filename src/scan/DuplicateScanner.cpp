/*
 * Runs one scan end to end on the scanner's own tables. It resets the stop flags and tables,
 * rebuilds the folder tables from the request and walks the folders into the file table. Then,
 * unless only the walk was asked for, it compares the files through the request's content stage or
 * through FindDuplicates. One FolderHandleCache, local to the call, is filled by the walk and
 * handed to the comparison, so folders opened while listing can be reused when files are read.
 */
#include "scan/DuplicateScanner.h"

#include "formats/FormatCategories.h"
#include "scan/DuplicateFinder.h"
#include "scan/FolderTables.h"
#include "scan/ContentStage.h"
#include "scan/ScanPacer.h"
#include "scan/TableFileReader.h"

namespace veltrix::scan {

DuplicateScanner::DuplicateScanner(std::size_t fileCapacity)
    : searchFolders_(kFolderTableCapacity),
      excludeFolders_(kFolderTableCapacity),
      files_(fileCapacity),
      duplicates_(fileCapacity) {}

ScanOutcome DuplicateScanner::RunScan(const ScanRequest& request, ScanObserver& observer,
                                      platform::Yielder& yielder, const platform::Clock& clock,
                                      ScanStages stages) {
  // Sets running_ for exactly the span of the call and clears it on every way out, including an
  // exception leaving it.
  struct RunningFlag {
    bool& flag;
    explicit RunningFlag(bool& f) : flag(f) { flag = true; }
    ~RunningFlag() { flag = false; }
  } running(running_);

  stopRequested_.store(false);
  // aborted_ alone decides the Aborted outcome at the end, so a value left from the previous scan
  // must not carry over.
  aborted_.store(false);
  files_.Clear();
  duplicates_.Clear();
  duplicates_.SetAccuracy(request.settings.accuracy);
  searchFolders_ = FolderTable(request.folderTableCapacity);
  excludeFolders_ = FolderTable(request.folderTableCapacity);
  BuildSearchFolderTable(request.searchFolders, request.includeSubFolders, searchFolders_);
  BuildExcludeFolderTable(request.excludeFolders, excludeFolders_);

  const ScanSettings settings = request.settings;  // the scan's own copy
  ScanPacer pacer(observer, yielder, clock, settings.crashProtection, stopRequested_, aborted_);

  WalkSetup walk;
  walk.searchFolders = &searchFolders_;
  walk.excludeFolders = &excludeFolders_;
  walk.includeSubFolders = request.includeSubFolders;
  walk.patterns = formats::PatternsOf(request.formatCategory);
  walk.searchHidden = settings.searchHidden;
  walk.searchReadOnly = settings.searchReadOnly;
  walk.searchZeroByte = settings.searchZeroByte;
  walk.minSize = settings.minSize;
  walk.filters = request.filters;
  walk.maxResults = settings.maxResults;
  walk.beforeOpen = request.beforeFolderOpen;
  walk.threads = request.readingThreads;

  // The folders the walk opens stay open for the comparison, as many as
  // the cache holds; all are closed when the scan ends.
  platform::FolderHandleCache folders;
  walk.folders = &folders;

  ScanOutcome outcome;
  outcome.accuracy = settings.accuracy;
  outcome.walkEnd = WalkFolders(walk, files_, pacer, outcome.leftOut);
  // With WalkOnly neither branch runs, and the duplicate table stays as it was cleared above.
  if (stages == ScanStages::WalkAndCompare && request.contentStage != nullptr) {
    TableFileReader reader(files_, folders);
    request.contentStage->Run(files_, duplicates_, reader, pacer, request.readingThreads);
  } else if (stages == ScanStages::WalkAndCompare) {
    FindDuplicates(files_, duplicates_,
                   {settings.accuracy, settings.searchZeroByte, request.readingThreads, &folders, request.cache},
                   pacer);
    // Cache counts and warnings are gathered only on this branch; with a content stage,
    // outcome.cache keeps its defaults.
    if (request.cache != nullptr) {
      outcome.cache = request.cache->counts();
      for (const std::string& warning : request.cache->TakeWarnings()) observer.OnWarning(warning);
    }
  }

  // A walk cut short by Max Results or by a full table still ends Completed; walkEnd tells why.
  outcome.end = aborted_.load() ? ScanEnd::Aborted : ScanEnd::Completed;
  ScanProgress& progress = pacer.progress();
  progress.percent = 100;
  progress.remainingSeconds = 0;
  observer.OnProgress(progress);  // the elapsed time keeps its last shown value
  outcome.progress = progress;
  return outcome;
}

}  // namespace veltrix::scan
