#include "scan/DuplicateFinder.h"

#include <algorithm>
#include <tuple>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <sys/stat.h>

#include <cstring>

#include "platform/posix/FolderHandle.h"
#include "scan/CandidateFiles.h"
#include "scan/ContentComparison.h"
#include "scan/ScanSettings.h"

namespace veltrix::scan {
namespace {

/// The files of one size, when there are two or more: table indexes [begin, end).
struct SizeRun {
  std::size_t begin;
  std::size_t end;
};

std::vector<SizeRun> RunsOfEqualSize(const FileTable& files) {
  std::vector<SizeRun> runs;
  for (std::size_t begin = 0; begin < files.size();) {
    std::size_t end = begin + 1;
    while (end < files.size() && files.Size(end) == files.Size(begin)) ++end;
    if (end - begin >= 2) runs.push_back({begin, end});
    begin = end;
  }
  return runs;
}

/// A file that could not be read while its size was compared.
struct Unreadable {
  std::size_t index;  // in the file table
  int error;          // errno
};

struct RunResult {
  std::optional<MatchClasses> classes;  // nullopt: stopped
  std::vector<Unreadable> unreadable;
};

/// Compares the files of one run; each thread has its own, all sharing the
/// scan's open folders.
class RunComparer {
 public:
  RunComparer(const FileTable& files, const FindSetup& setup, platform::FolderHandleCache& folders)
      : files_(files), setup_(setup), folders_(files, folders) {}

  RunResult Compare(const SizeRun& run, const KeepGoing& keepGoing) {
    RunResult result;
    const ByteCount size = files_.Size(run.begin);
    paths_.clear();
    for (std::size_t k = run.begin; k < run.end; ++k) paths_.push_back(files_.Path(k));
    folders_.TakeFailures();
    if (size == 0) {
      result.classes = EmptyFiles(run);
    } else {
      result.classes = setup_.accuracy == kAccuracyExact
                           ? ExactMatchClasses(folders_, paths_, size, keepGoing)
                           : SampleMatchClasses(folders_, paths_, size, setup_.accuracy, keepGoing);
    }
    for (const auto& [member, error] : folders_.TakeFailures()) {
      result.unreadable.push_back({run.begin + member, error});
    }
    return result;
  }

 private:
  /// Empty files match without reading, when they count at all, and only
  /// while they are still empty.
  MatchClasses EmptyFiles(const SizeRun& run) {
    MatchClasses classes;
    if (!setup_.searchZeroByte) return classes;
    std::vector<std::size_t> still;
    for (std::size_t k = 0; k < run.end - run.begin; ++k) {
      const auto st = folders_.StatFile(paths_[k]);
      if (st && S_ISREG(st->st_mode) && st->st_size == 0 &&
          platform::StampOf(*st).id == files_.Stamp(run.begin + k).id) {
        still.push_back(k);
      }
    }
    if (still.size() >= 2) classes.push_back(std::move(still));
    return classes;
  }

  const FileTable& files_;
  const FindSetup& setup_;
  CandidateFiles folders_;
  std::vector<FilePath> paths_;
};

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

/// Records one class of equal files as a group. Names of one file (hard
/// links, a bind mount) count as that file once: its first name stands for
/// it, so no group ever offers a file as its own copy.
void RecordGroup(const FileTable& files, std::size_t first, const std::vector<std::size_t>& members,
                 DuplicateTable& duplicates, ScanPacer& pacer) {
  // Sorted by identity, then by position: the first name of each file is kept.
  std::vector<std::pair<platform::FileIdentity, std::size_t>> byIdentity;
  byIdentity.reserve(members.size());
  for (std::size_t k = 0; k < members.size(); ++k) byIdentity.emplace_back(files.Record(first + members[k]).stamp.id, k);
  std::sort(byIdentity.begin(), byIdentity.end(), [](const auto& a, const auto& b) {
    return std::tie(a.first.device, a.first.inode, a.second) < std::tie(b.first.device, b.first.inode, b.second);
  });
  std::vector<bool> repeated(members.size(), false);
  for (std::size_t k = 1; k < byIdentity.size(); ++k) {
    if (byIdentity[k].first == byIdentity[k - 1].first) repeated[byIdentity[k].second] = true;
  }
  std::vector<std::size_t> distinct;
  distinct.reserve(members.size());
  for (std::size_t k = 0; k < members.size(); ++k) {
    if (!repeated[k]) distinct.push_back(members[k]);
  }
  if (distinct.size() < 2) return;
  ScanProgress& progress = pacer.progress();
  const int group = static_cast<int>(progress.groups);
  ++progress.groups;
  for (std::size_t member : distinct) {
    const std::size_t index = first + member;
    duplicates.Add({files.Path(index).Joined(), files.Size(index), group, files.Record(index)});
    ++progress.duplicates;
    progress.spaceUsed += files.Size(index);
  }
}

int CompareThreads(int asked) {
  if (asked > 0) return asked;
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

/// The runs, compared by this thread and any helpers, recorded strictly in
/// order. Helper threads only read files; everything the user sees (counters,
/// yields, the stop question) happens on the calling thread.
class ParallelComparison {
 public:
  ParallelComparison(const FileTable& files, DuplicateTable& duplicates, const FindSetup& setup,
                     ScanPacer& pacer)
      : files_(files),
        duplicates_(duplicates),
        setup_(setup),
        pacer_(pacer),
        runs_(RunsOfEqualSize(files)),
        results_(runs_.size()),
        states_(runs_.size()),
        folders_(setup.folders != nullptr ? *setup.folders : ownFolders_) {}

  void Run() {
    compareStart_ = pacer_.Now();
    ShowComparisonProgress(pacer_, 0, files_.size(), compareStart_);
    std::vector<std::jthread> helpers;
    const int helperCount = std::min<int>(CompareThreads(setup_.threads) - 1,
                                          static_cast<int>(runs_.size()) / 2);
    threads_ = helperCount + 1;
    for (int i = 0; i < helperCount; ++i) helpers.emplace_back([this] { HelperLoop(); });

    const KeepGoing keepGoing = [this] {
      pacer_.Yield();
      RecordFinished();
      if (pacer_.CheckStop()) return true;
      cancel_.store(true);
      return false;
    };
    // However this function is left, the helpers are told to stop before
    // they are joined.
    struct CancelOnExit {
      std::atomic<bool>& cancel;
      ~CancelOnExit() { cancel.store(true); }
    } cancelOnExit{cancel_};

    RunComparer comparer(files_, setup_, folders_);
    while (!cancel_.load()) {
      if (!pacer_.CheckStop()) {
        cancel_.store(true);
        break;
      }
      RecordFinished();
      const std::size_t next = next_.fetch_add(1);
      if (next >= runs_.size()) break;
      Finish(next, CompareCaught(comparer, runs_[next], keepGoing));
      pacer_.Yield();
    }
    // Wait for the helpers' last runs, still yielding and answering Stop.
    while (!cancel_.load() && recorded_ < runs_.size()) {
      RecordFinished();
      if (recorded_ == runs_.size()) break;
      pacer_.Yield();
      if (!pacer_.CheckStop()) {
        cancel_.store(true);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    helpers.clear();  // joins
    if (!cancel_.load()) RecordFinished();
    if (recorded_ == runs_.size()) ShowComparisonProgress(pacer_, files_.size(), files_.size(), compareStart_);
  }

 private:
  enum State : int { kPending = 0, kDone = 1, kStopped = 2 };

  void HelperLoop() {
    RunComparer comparer(files_, setup_, folders_);
    const KeepGoing keepGoing = [this] { return !cancel_.load(); };
    while (!cancel_.load()) {
      const std::size_t next = next_.fetch_add(1);
      if (next >= runs_.size()) return;
      Finish(next, CompareCaught(comparer, runs_[next], keepGoing));
    }
  }

  /// A size whose comparison fails (out of memory, say) gives no group; the
  /// scan goes on with the next.
  static RunResult CompareCaught(RunComparer& comparer, const SizeRun& run,
                                const KeepGoing& keepGoing) {
    try {
      return comparer.Compare(run, keepGoing);
    } catch (const std::exception&) {
      return {MatchClasses{}, {}};
    }
  }

  void Finish(std::size_t index, RunResult result) {
    const bool stopped = !result.classes.has_value();
    results_[index] = std::make_unique<RunResult>(std::move(result));
    states_[index].store(stopped ? kStopped : kDone, std::memory_order_release);
  }

  /// Records, in run order, every run whose comparison has finished.
  void RecordFinished() {
    if (cancel_.load()) return;
    bool any = false;
    while (recorded_ < runs_.size() &&
           states_[recorded_].load(std::memory_order_acquire) == kDone) {
      for (const Unreadable& file : results_[recorded_]->unreadable) {
        pacer_.observer().OnFileError(files_.Path(file.index).Joined(), std::strerror(file.error));
      }
      for (const auto& members : *results_[recorded_]->classes) {
        RecordGroup(files_, runs_[recorded_].begin, members, duplicates_, pacer_);
      }
      results_[recorded_].reset();
      ++recorded_;
      any = true;
    }
    if (any) {
      const std::size_t done = recorded_ < runs_.size() ? runs_[recorded_].begin : files_.size();
      ShowComparisonProgress(pacer_, done, files_.size(), compareStart_);
    }
  }

  const FileTable& files_;
  DuplicateTable& duplicates_;
  const FindSetup& setup_;
  ScanPacer& pacer_;
  std::vector<SizeRun> runs_;
  std::vector<std::unique_ptr<RunResult>> results_;  // held from finished to recorded
  std::vector<std::atomic<int>> states_;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> cancel_{false};
  std::size_t recorded_ = 0;
  int threads_ = 1;
  platform::FolderHandleCache ownFolders_;  // used when the scan brings none
  platform::FolderHandleCache& folders_;
  platform::Clock::TimePoint compareStart_{};
};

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
  ParallelComparison(files, duplicates, setup, pacer).Run();
}

}  // namespace veltrix::scan
