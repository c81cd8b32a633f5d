#include "scan/DuplicateFinder.h"

#include <algorithm>
#include <tuple>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <unordered_map>

#include <cstring>

#include "platform/FolderHandle.h"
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
  int error;          // the system's error
};

struct RunResult {
  std::optional<MatchClasses> classes;  // nullopt: stopped
  std::vector<GroupMatch> matches;      // how each class was matched
  std::vector<Unreadable> unreadable;
  std::size_t filesRead = 0;
};

std::int64_t WallClockNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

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
    folders_.TakeFilesOpened();
    if (size == 0) {
      result.classes = EmptyFiles(run);
    } else if (setup_.accuracy != kAccuracyExact) {
      result.classes = SampleMatchClasses(folders_, paths_, size, setup_.accuracy.samples(), keepGoing);
    } else if (setup_.cache != nullptr) {
      CompareWithCache(run, keepGoing, result);
    } else {
      result.classes = ExactMatchClasses(folders_, paths_, size, keepGoing);
    }
    if (result.classes && result.matches.size() != result.classes->size()) {
      result.matches.assign(result.classes->size(),
                            setup_.accuracy == kAccuracyExact ? GroupMatch::Bytes : GroupMatch::Sampled);
    }
    for (const auto& [member, error] : folders_.TakeFailures()) {
      result.unreadable.push_back({run.begin + member, error});
    }
    result.filesRead = folders_.TakeFilesOpened();
    return result;
  }

  /// Exact, with the cache: the stored digests settle what they can; the
  /// files they can't are compared byte for byte as without a cache, and
  /// what that computes is recorded.
  void CompareWithCache(const SizeRun& run, const KeepGoing& keepGoing, RunResult& result) {
    ContentCache& cache = *setup_.cache;
    const ByteCount size = files_.Size(run.begin);
    const std::int64_t readStart = WallClockNs();
    std::vector<DigestMember> members(paths_.size());
    bool anyCached = false;
    for (std::size_t k = 0; k < members.size(); ++k) {
      if (const ContentDigests* known = cache.Find(run.begin + k)) {
        members[k] = {*known, true};
        anyCached = true;
      }
    }
    const auto record = [&](std::size_t k, const ContentDigests& digests) {
      if (!digests.empty()) cache.Record(run.begin + k, digests, readStart);
    };
    if (!anyCached) {
      std::vector<ContentDigests> capture;
      result.classes = ExactMatchClasses(folders_, paths_, size, keepGoing, &capture);
      if (!result.classes) return;
      for (std::size_t k = 0; k < capture.size(); ++k) record(k, capture[k]);
      return;
    }
    bool stopped = false;
    const ComputeDigest compute = [&](std::size_t k, DigestLevel level) -> std::optional<Digest128> {
      if (stopped) return std::nullopt;
      auto digest = ReadDigest(folders_, paths_[k], size, level, keepGoing, k);
      if (!digest && !keepGoing()) stopped = true;
      return digest;
    };
    DigestVerdict verdict = SettleByDigests(members, compute);
    if (stopped) return;
    MatchClasses classes;
    std::vector<GroupMatch> matches;
    for (auto& group : verdict.groups) {
      classes.push_back(std::move(group));
      matches.push_back(GroupMatch::Digest);
    }
    std::vector<ContentDigests> learned(members.size());
    for (std::size_t k = 0; k < members.size(); ++k) {
      if (!members[k].cached) learned[k] = members[k].digests;
    }
    for (const std::vector<std::size_t>& unsettled : verdict.unsettled) {
      std::vector<FilePath> subset;
      for (std::size_t k : unsettled) subset.push_back(paths_[k]);
      std::vector<ContentDigests> capture;
      auto found = ExactMatchClasses(folders_, subset, size, keepGoing, &capture);
      if (!found) return;
      for (std::size_t j = 0; j < unsettled.size(); ++j) {
        const std::size_t k = unsettled[j];
        ContentDigests digests = capture[j];
        if (!digests.empty()) {
          digests.Merge(members[k].digests);
          if (!members[k].cached || digests != members[k].digests) learned[k] = digests;
        }
      }
      for (const auto& same : *found) {
        std::vector<std::size_t>& mapped = classes.emplace_back();
        for (std::size_t j : same) mapped.push_back(unsettled[j]);
        matches.push_back(GroupMatch::Bytes);
      }
    }
    for (std::size_t k = 0; k < learned.size(); ++k) record(k, learned[k]);
    // In the order of each class's first member, as the comparison gives them.
    std::vector<std::size_t> order(classes.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return classes[a].front() < classes[b].front(); });
    result.classes.emplace();
    for (std::size_t i : order) {
      result.classes->push_back(std::move(classes[i]));
      result.matches.push_back(matches[i]);
    }
  }

 private:
  /// Empty files match without reading, when they count at all, and only
  /// while they are still empty.
  MatchClasses EmptyFiles(const SizeRun& run) {
    MatchClasses classes;
    if (!setup_.searchZeroByte) return classes;
    std::vector<std::size_t> still;
    for (std::size_t k = 0; k < run.end - run.begin; ++k) {
      const auto now = folders_.StampFile(paths_[k]);
      if (now && now->regular && now->stamp.size == 0 && now->stamp.id == files_.Stamp(run.begin + k).id) {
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
                 GroupMatch match, DuplicateTable& duplicates, ScanPacer& pacer) {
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
    duplicates.Add({files.Path(index).Joined(), files.Size(index), group, files.Record(index), match});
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
        effective_(setup),
        pacer_(pacer),
        runs_(RunsOfEqualSize(files)),
        results_(runs_.size()),
        states_(runs_.size()),
        folders_(setup.folders != nullptr ? *setup.folders : ownFolders_) {}

  /// Hands the cache the files about to be compared (Exact only).
  void LoadCache() {
    if (setup_.cache == nullptr || setup_.accuracy != kAccuracyExact) return;
    std::vector<std::size_t> candidates;
    for (const SizeRun& run : runs_) {
      if (files_.Size(run.begin) == 0) continue;
      for (std::size_t k = run.begin; k < run.end; ++k) candidates.push_back(k);
    }
    VolumeKeys volumes(files_, folders_);
    if (!setup_.cache->Load(files_, candidates, [&](std::uint32_t folder) { return volumes.Of(folder); })) {
      cacheOff_ = true;
    }
  }

  void SaveCache() {
    if (setup_.cache == nullptr || setup_.accuracy != kAccuracyExact || cacheOff_) return;
    setup_.cache->Save(files_);
  }

  void Run() {
    LoadCache();
    if (cacheOff_) effective_.cache = nullptr;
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

    RunComparer comparer(files_, effective_, folders_);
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
    SaveCache();
  }

 private:
  enum State : int { kPending = 0, kDone = 1, kStopped = 2 };

  void HelperLoop() {
    RunComparer comparer(files_, effective_, folders_);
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
      return {MatchClasses{}, {}, {}, 0};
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
      const RunResult& result = *results_[recorded_];
      for (std::size_t c = 0; c < result.classes->size(); ++c) {
        RecordGroup(files_, runs_[recorded_].begin, (*result.classes)[c], result.matches[c], duplicates_, pacer_);
      }
      pacer_.progress().filesRead += static_cast<std::int64_t>(result.filesRead);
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
  FindSetup effective_;  // without the cache when it can't be used
  bool cacheOff_ = false;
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
