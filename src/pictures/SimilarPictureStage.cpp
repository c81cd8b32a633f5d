/*
 * Finds look-alike pictures among the scanned files. It first drops extra names of one file, then
 * takes the fingerprints the store already has and hashes the rest on worker threads, while the
 * calling thread publishes progress and polls for a stop. Finally it counts and reports each file,
 * stores the new fingerprints, groups the decoded hashes and adds each group to the duplicate
 * table. The per-file vectors (prints, outcomes, paths) are indexed by table position. Each slot
 * is written by the one worker that claimed it through the shared `next` counter, and is read by
 * this thread only after the workers are joined.
 */
#include "pictures/SimilarPictureStage.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <unordered_set>

#include "pictures/PictureGrouping.h"
#include "pictures/PictureHashing.h"

namespace veltrix::pictures {
namespace {

// A positive request is used as given. Otherwise the hardware concurrency is clamped to 1 through
// 4, so an unknown count (0) gives one thread.
int HashingThreads(int asked) {
  if (asked > 0) return asked;
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

/// What a hashing thread left for one file.
struct Outcome {
  // Pending stays for files that no worker claimed before a cancel; they are skipped silently
  // later.
  enum Kind : std::uint8_t { Pending, Fingerprinted, Unreadable } kind = Pending;
  int error = 0;
  scan::ReadOutcome read = scan::ReadOutcome::Read;
};

std::string_view ReadReason(const Outcome& outcome) {
  switch (outcome.read) {
    case scan::ReadOutcome::Gone: return "no longer there";
    case scan::ReadOutcome::Changed: return "changed since it was found";
    case scan::ReadOutcome::TooLarge: return kTooLargeReason;
    // For any other outcome, the reason is the error number from the read.
    default: return std::strerror(outcome.error);
  }
}

}  // namespace

void SimilarPictureStage::Run(const scan::FileTable& files, scan::DuplicateTable& duplicates,
                              scan::TableFileReader& reader, scan::ScanPacer& pacer, int threads) {
  // The counts are reset, so counts() reflects only the latest run.
  counts_ = {};
  pacer.Publish();
  if (pacer.aborted()) {
    pacer.Message(scan::kAbortingMessage);
    return;
  }
  pacer.Message(scan::kFindingDuplicatesMessage);

  // One name per file: another name of a file already collected (a hard
  // link) would only offer the file as its own look-alike.
  const std::size_t total = files.size();
  std::vector<bool> considered(total, true);
  {
    std::unordered_set<platform::FileIdentity, platform::FileIdentityHash> seen;
    for (std::size_t i = 0; i < total; ++i) {
      const platform::FileIdentity id = files.Record(i).stamp.id;
      // Files whose identity is unknown are never merged, and the first name in table order is the
      // one kept.
      if (id.known() && !seen.insert(id).second) {
        considered[i] = false;
        ++counts_.sameFile;
      }
    }
  }

  // The store first: what it knows is not read again.
  std::vector<PictureFingerprint> prints(total);
  std::vector<Outcome> outcomes(total);
  std::vector<std::size_t> toHash;
  std::vector<std::string> paths(total);
  // The key holds views into paths[i], so paths[i] must be filled before keyOf is called, and
  // paths is never resized afterwards.
  auto keyOf = [&](std::size_t i) {
    const platform::FileStamp stamp = files.Stamp(i);
    return PictureFileKey{stamp.id.device, stamp.id.inode, stamp.size, stamp.mtimeNs, stamp.ctimeNs, paths[i],
                          reader.VolumeOf(i)};
  };
  for (std::size_t i = 0; i < total; ++i) {
    if (!considered[i]) continue;
    paths[i] = files.Path(i).Joined();
    if (auto stored = store_.Lookup(keyOf(i))) {
      prints[i] = *stored;
      outcomes[i].kind = Outcome::Fingerprinted;
      ++counts_.fromStore;
    } else {
      // toHash is built in increasing table order, which the binary_search further down relies on.
      toHash.push_back(i);
    }
  }

  // Hashing threads take files in table order; each holds one file's bytes
  // and its small decoded picture at a time. Only this thread reports,
  // yields and asks about Stop.
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> done{0};
  std::atomic<bool> cancel{false};
  auto work = [&] {
    std::vector<std::uint8_t> bytes;
    while (!cancel.load(std::memory_order_relaxed)) {
      // fetch_add hands each position to exactly one worker, and a position past the end stops
      // that worker.
      const std::size_t k = next.fetch_add(1);
      if (k >= toHash.size()) break;
      const std::size_t i = toHash[k];
      Outcome& outcome = outcomes[i];
      outcome.read = reader.ReadWhole(i, kMaxFileBytes, bytes, outcome.error);
      if (outcome.read == scan::ReadOutcome::Read) {
        try {
          prints[i] = FingerprintOf(bytes, ExtensionOf(files.Path(i).name));
        } catch (const std::exception&) {  // out of memory in a decoder
          // This leaves the status Damaged with a zero hash and no size.
          prints[i] = {DecodeStatus::Damaged};
        }
        outcome.kind = Outcome::Fingerprinted;
      } else {
        outcome.kind = Outcome::Unreadable;
      }
      bytes.clear();
      bytes.shrink_to_fit();  // a large file's buffer is not kept for the next
      done.fetch_add(1, std::memory_order_release);
    }
  };
  const auto start = pacer.Now();
  auto show = [&](std::size_t finished) {
    scan::ScanProgress& progress = pacer.progress();
    // Store hits count as already scanned. With 1000 files, 400 from the store and 300 hashed, the
    // progress shows 700 files, or 70%.
    const std::size_t shown = finished + static_cast<std::size_t>(counts_.fromStore);
    progress.filesScanned = static_cast<std::int64_t>(shown);
    progress.percent = total == 0 ? 0 : 100.0 * static_cast<double>(shown) / static_cast<double>(total);
    const double seconds = pacer.SecondsSince(start);
    const double perSecond = seconds > 0 ? static_cast<double>(finished) / seconds : 0;
    // The estimate is the files left divided by the rate, plus one. For example, 300 files in 10
    // seconds is 30 per second, so 300 left gives 11 seconds; it is -1 until a rate exists.
    progress.remainingSeconds =
        perSecond > 0 ? static_cast<std::int64_t>(static_cast<double>(toHash.size() - finished) / perSecond) + 1 : -1;
    pacer.Publish();
  };
  {
    std::vector<std::jthread> workers;
    // At least one worker starts even with nothing to hash; it finds no work and ends at once.
    const int count = std::min<int>(HashingThreads(threads), std::max<int>(1, static_cast<int>(toHash.size())));
    for (int t = 0; t < count; ++t) workers.emplace_back(work);
    while (done.load(std::memory_order_acquire) < toHash.size()) {
      show(done.load(std::memory_order_acquire));
      pacer.Yield();
      // After a stop, workers finish the file in hand and end. The jthreads join at the block's
      // close, which makes every slot they wrote visible to this thread.
      if (!pacer.CheckStop()) {
        cancel.store(true);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }  // joins
  if (pacer.aborted()) return;
  // This final update shows every hashed file as done.
  show(toHash.size());

  // Count, report, remember; then group what was hashed.
  std::vector<HashedPicture> hashed;
  std::vector<std::size_t> fileOf;
  for (std::size_t i = 0; i < total; ++i) {
    if (!considered[i]) continue;
    const Outcome& outcome = outcomes[i];
    if (outcome.kind == Outcome::Unreadable) {
      if (outcome.read == scan::ReadOutcome::TooLarge) {
        ++counts_.tooLarge;
      } else {
        ++counts_.unreadable;
      }
      pacer.observer().OnFileError(paths[i], ReadReason(outcome));
      continue;
    }
    if (outcome.kind != Outcome::Fingerprinted) continue;
    const PictureFingerprint& print = prints[i];
    // Only fingerprints made in this run are stored and counted as hashed; store hits are left as
    // they were.
    if (std::binary_search(toHash.begin(), toHash.end(), i)) {
      store_.Store(keyOf(i), print);
      if (print.status == DecodeStatus::Decoded) ++counts_.hashed;
    }
    switch (print.status) {
      case DecodeStatus::Decoded:
        // Pixels are multiplied in 64 bits, and fileOf maps each hashed index back to its table
        // position for the groups.
        hashed.push_back({print.hash, static_cast<std::int64_t>(print.width) * print.height, files.Size(i), paths[i]});
        fileOf.push_back(i);
        break;
      case DecodeStatus::TooSmall:
        ++counts_.tooSmall;
        break;
      case DecodeStatus::TooLarge:
        ++counts_.tooLarge;
        pacer.observer().OnFileError(paths[i], kTooLargeReason);
        break;
      case DecodeStatus::NotAPicture:
      case DecodeStatus::Damaged:
        ++counts_.undecodable;
        pacer.observer().OnFileError(paths[i], kUndecodableReason);
        break;
    }
  }

  const std::vector<PictureGroup> groups = GroupSimilarPictures(hashed, MaxDistance(level_));
  scan::ScanProgress& progress = pacer.progress();
  for (const PictureGroup& group : groups) {
    // Group numbers continue from the progress count, so they follow any groups already in it.
    const int number = static_cast<int>(progress.groups);
    ++progress.groups;
    for (const PictureMember& member : group.members) {
      const std::size_t i = fileOf[member.picture];
      duplicates.Add({paths[i], files.Size(i), number, files.Record(i), scan::GroupMatch::SimilarPicture,
                      {prints[i].width, prints[i].height, member.distance}});
      ++progress.duplicates;
      progress.spaceUsed += files.Size(i);
    }
  }
  pacer.Publish();
}

}  // namespace veltrix::pictures
