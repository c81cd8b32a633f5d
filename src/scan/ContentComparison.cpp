#include "scan/ContentComparison.h"

#include <xxhash.h>

#include "platform/ComparedFile.h"
#include "scan/CandidateFiles.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <tuple>
#include <utility>

namespace veltrix::scan {
namespace {

using platform::FileOffset;

constexpr std::size_t kMaxOpenAtOnce = 64;     // files read side by side
constexpr std::size_t kFirstBlock = 4096;      // most different files differ early
constexpr std::size_t kMaxBlock = 256 << 10;
constexpr std::size_t kSideBySideBudget = 2 << 20;  // bytes of all blocks in flight, per thread
constexpr ByteCount kPrefetchBytes = 64 << 10;  // asked for ahead of reading side by side, when not cached
constexpr std::size_t kHashBlock = 1 << 20;
constexpr std::size_t kWholeReadBudget = 4 << 20;  // a large set of small files is read whole into memory
constexpr std::size_t kSignatureBudget = 64 << 20;  // signatures kept in memory per size
constexpr ByteCount kDenseStride = 4096;       // below this, sample positions are read in windows
// Below this, the files of a set are read side by side in blocks and only the
// sampled bytes compared: a few block reads, stopping at the first block that
// tells the files apart, cost less than a read of one byte per sample.
constexpr ByteCount kSideBySideStride = 16 << 10;
constexpr std::size_t kSampleWindow = 128 << 10;
// Up to this size (two first blocks), a file compared at sample positions
// side by side is read whole at once: one read where the last block first and
// then the start would take two, and never much more than Exact reads of a
// file that differs in its first block.
constexpr std::size_t kWholeSampledFile = 2 * kFirstBlock;
constexpr int kSamplesBetweenChecks = 256;     // single-byte sample reads between stop checks

constexpr std::size_t kNoMember = SIZE_MAX;

/// How an opened file is held to what the walk saw.
enum class SizeCheck {
  /// Asked at once: it must be a regular file of the expected size.
  AtOpen,
  /// Left to the reads: a file that shrank gives a short read, one that grew
  /// is caught by ReadLastAt, and anything but a regular file fails to read.
  /// Saves a status call per file where every byte is read anyway.
  ByReading,
};

/// A file of the paths being compared, opened without following a link.
/// A file that is there but can't be opened is noted for the scan to report.
class InputFile : public platform::ComparedFile {
 public:
  InputFile() = default;

  bool Open(CandidateFiles& files, const FilePath& path, std::size_t member, ByteCount expectedSize,
            SizeCheck check) {
    platform::FsResult<platform::ComparedFile> opened = files.OpenFile(path);
    if (!opened) {
      const int error = opened.error().code;
      if (error != ENOENT && member != kNoMember) files.NoteFailure(member, error);
      return false;
    }
    static_cast<platform::ComparedFile&>(*this) = std::move(opened.value());
    if (check == SizeCheck::AtOpen && !IsRegularOfSize(expectedSize)) {
      Close();
      return false;
    }
    return true;
  }
};

/// Calls `visit` with each 0-based offset of the sample positions, in order.
/// Position i of N is the whole part of size * i / N, computed exactly: in
/// floating point the last position can land one byte short of the end.
template <typename Visit>
void ForEachSampleOffset(ByteCount size, int samples, Visit&& visit) {
  if (size < samples) {
    for (ByteCount p = 0; p < size; ++p) visit(p);
    return;
  }
  for (int i = 1; i <= samples; ++i) {
    auto p = static_cast<ByteCount>(static_cast<unsigned __int128>(size) * static_cast<unsigned>(i) /
                                    static_cast<unsigned>(samples));
    p = std::clamp<ByteCount>(p, 1, size);
    visit(p - 1);
  }
  for (ByteCount p = 0; p < samples; ++p) visit(p);
}

Digest128 ToDigest(const XXH128_hash_t& hash) { return {hash.high64, hash.low64}; }

using HashState = std::unique_ptr<XXH3_state_t, decltype(&XXH3_freeState)>;

HashState NewHashState() {
  HashState state(XXH3_createState(), &XXH3_freeState);
  if (state && XXH3_128bits_reset(state.get()) != XXH_OK) state.reset();
  return state;
}

/// The thread's block for reading files whole into a hash: made once, not
/// per set (and not cleared: every byte used is read first).
char* HashBuffer() {
  thread_local const std::unique_ptr<char[]> buffer(new char[kHashBlock + 1]);
  return buffer.get();
}

bool HashLess(const XXH128_hash_t& a, const XXH128_hash_t& b) {
  return std::tie(a.high64, a.low64) < std::tie(b.high64, b.low64);
}

bool HashEqual(const XXH128_hash_t& a, const XXH128_hash_t& b) {
  return a.high64 == b.high64 && a.low64 == b.low64;
}

struct HashedMember {
  std::size_t index;
  XXH128_hash_t hash;
};

/// Splits members into runs of equal hash (two or more), each run ascending.
/// Members whose hash can't be computed are dropped.
template <typename HashOf>
std::optional<std::vector<std::vector<std::size_t>>> SplitByHash(
    const std::vector<std::size_t>& members, HashOf&& hashOf, const KeepGoing& keepGoing) {
  std::vector<HashedMember> hashed;
  hashed.reserve(members.size());
  for (std::size_t index : members) {
    if (!keepGoing()) return std::nullopt;
    XXH128_hash_t hash{};
    if (hashOf(index, hash)) hashed.push_back({index, hash});
  }
  std::sort(hashed.begin(), hashed.end(), [](const HashedMember& a, const HashedMember& b) {
    if (!HashEqual(a.hash, b.hash)) return HashLess(a.hash, b.hash);
    return a.index < b.index;
  });
  std::vector<std::vector<std::size_t>> runs;
  for (std::size_t begin = 0; begin < hashed.size();) {
    std::size_t end = begin + 1;
    while (end < hashed.size() && HashEqual(hashed[end].hash, hashed[begin].hash)) ++end;
    if (end - begin >= 2) {
      std::vector<std::size_t>& run = runs.emplace_back();
      for (std::size_t k = begin; k < end; ++k) run.push_back(hashed[k].index);
    }
    begin = end;
  }
  return runs;
}

void SortClasses(MatchClasses& classes) {
  for (auto& members : classes) std::sort(members.begin(), members.end());
  std::sort(classes.begin(), classes.end(),
            [](const auto& a, const auto& b) { return a.front() < b.front(); });
}

void Append(MatchClasses& into, MatchClasses&& from) {
  for (auto& members : from) into.push_back(std::move(members));
}

// ---- Exact ----------------------------------------------------------------

class ExactComparer {
 public:
  /// With `positions` (ascending 0-based offsets), blocks match when their
  /// bytes at those positions agree: the sampled comparison of files whose
  /// samples lie too close together to read one by one. Only for sets that
  /// are read side by side (at most kMaxOpenAtOnce members).
  ///
  /// With `capture` (one entry per path, and only without `positions`), the
  /// digests the comparison computes are kept there: the head of every file
  /// read, and the whole of every file read to its end. A file that stays
  /// alike past its first block and then differs is read to its end, so its
  /// whole digest is known and a later scan need not read it again.
  ExactComparer(CandidateFiles& folders, const std::vector<FilePath>& paths,
                ByteCount size, const KeepGoing& keepGoing,
                const std::vector<ByteCount>* positions = nullptr,
                std::vector<ContentDigests>* capture = nullptr)
      : folders_(folders), paths_(paths), size_(size), keepGoing_(keepGoing), positions_(positions),
        capture_(positions == nullptr ? capture : nullptr) {}

  std::optional<MatchClasses> Run() {
    std::vector<std::size_t> all(paths_.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    auto classes = Refine(all, Stage::Edges);
    if (classes) SortClasses(*classes);
    return classes;
  }

 private:
  enum class Stage { Edges, Content, Pairwise };

  std::optional<MatchClasses> Refine(const std::vector<std::size_t>& members, Stage stage) {
    if (members.size() <= kMaxOpenAtOnce) return SideBySide(members);
    if (stage == Stage::Edges && positions_ == nullptr &&
        static_cast<ByteCount>(kWholeReadBudget / members.size()) >= size_) {
      return InMemory(members);
    }
    if (stage == Stage::Pairwise) return AgainstFirst(members);
    const bool edges = stage == Stage::Edges;
    auto runs = SplitByHash(
        members,
        [&](std::size_t index, XXH128_hash_t& hash) {
          return edges ? HashEdges(index, hash) : HashContent(index, hash);
        },
        keepGoing_);
    if (!runs) return std::nullopt;
    MatchClasses classes;
    for (const auto& run : *runs) {
      auto found = Refine(run, edges ? Stage::Content : Stage::Pairwise);
      if (!found) return std::nullopt;
      Append(classes, std::move(*found));
    }
    return classes;
  }

  /// Many files with one content hash: compare each with the first, then the
  /// ones that differed among themselves.
  std::optional<MatchClasses> AgainstFirst(std::vector<std::size_t> members) {
    MatchClasses classes;
    while (members.size() >= 2) {
      std::vector<std::size_t> same{members.front()};
      std::vector<std::size_t> rest;
      for (std::size_t k = 1; k < members.size(); ++k) {
        auto pair = SideBySide({members.front(), members[k]});
        if (!pair) return std::nullopt;
        (pair->empty() ? rest : same).push_back(members[k]);
      }
      if (same.size() >= 2) classes.push_back(std::move(same));
      members = std::move(rest);
    }
    return classes;
  }

  bool HashEdges(std::size_t index, XXH128_hash_t& hash) const {
    InputFile file;
    if (!file.Open(folders_, paths_[index], index, size_, SizeCheck::AtOpen)) return false;
    const std::size_t head = static_cast<std::size_t>(std::min<ByteCount>(size_, kEdgeBytes));
    const std::size_t tail = static_cast<std::size_t>(std::min<ByteCount>(size_, kEdgeBytes));
    std::string buffer(head + tail, '\0');
    if (!file.ReadAt(FileOffset(0), buffer.data(), head)) return false;
    if (!file.ReadAt(FileOffset(size_ - static_cast<ByteCount>(tail)), buffer.data() + head, tail)) return false;
    const XXH128_hash_t edges[2] = {XXH3_128bits(buffer.data(), head),
                                    XXH3_128bits(buffer.data() + head, tail)};
    if (capture_ != nullptr) {
      (*capture_)[index].head = ToDigest(edges[0]);
      (*capture_)[index].tail = ToDigest(edges[1]);
    }
    hash = XXH3_128bits(edges, sizeof edges);
    return true;
  }

  bool HashContent(std::size_t index, XXH128_hash_t& hash) {
    InputFile file;
    if (!file.Open(folders_, paths_[index], index, size_, SizeCheck::AtOpen)) return false;
    std::unique_ptr<XXH3_state_t, decltype(&XXH3_freeState)> state(XXH3_createState(),
                                                                     &XXH3_freeState);
    if (!state || XXH3_128bits_reset(state.get()) != XXH_OK) return false;
    char* const buffer = HashBuffer();
    for (ByteCount offset = 0; offset < size_;) {
      const auto length = static_cast<std::size_t>(std::min<ByteCount>(kHashBlock, size_ - offset));
      if (!file.ReadAt(FileOffset(offset), buffer, length)) return false;
      XXH3_128bits_update(state.get(), buffer, length);
      offset += static_cast<ByteCount>(length);
      if (!keepGoing_()) return false;
    }
    hash = XXH3_128bits_digest(state.get());
    if (capture_ != nullptr) (*capture_)[index].whole = ToDigest(hash);
    return true;
  }

  /// A file read whole into memory: all three digests.
  void CaptureWhole(std::size_t index, const char* content, std::size_t length, const XXH128_hash_t& whole) {
    const std::size_t edge = std::min(length, kEdgeBytes);
    ContentDigests& digests = (*capture_)[index];
    digests.head = ToDigest(XXH3_128bits(content, edge));
    digests.tail = ToDigest(XXH3_128bits(content + length - edge, edge));
    digests.whole = ToDigest(whole);
  }

  bool BlocksMatch(const char* a, const char* b, ByteCount offset, std::size_t length) const {
    if (positions_ == nullptr) return std::memcmp(a, b, length) == 0;
    auto at = std::lower_bound(positions_->begin(), positions_->end(), offset);
    const ByteCount end = offset + static_cast<ByteCount>(length);
    for (; at != positions_->end() && *at < end; ++at) {
      const auto k = static_cast<std::size_t>(*at - offset);
      if (a[k] != b[k]) return false;
    }
    return true;
  }

  /// A large set of small files: each is opened once and read whole, the
  /// contents grouped by hash and the groups confirmed byte for byte.
  std::optional<MatchClasses> InMemory(const std::vector<std::size_t>& members) {
    const auto length = static_cast<std::size_t>(size_);
    // One allocation for all contents: freed whole (and given back to the
    // system), never left in pieces between the long-lived results.
    const std::unique_ptr<char[]> storage(new char[members.size() * (length + 1)]);
    std::vector<const char*> contents(paths_.size(), nullptr);
    std::size_t slot = 0;
    auto runs = SplitByHash(
        members,
        [&](std::size_t index, XXH128_hash_t& hash) {
          InputFile file;
          if (!file.Open(folders_, paths_[index], index, size_, SizeCheck::ByReading)) return false;
          char* content = storage.get() + slot++ * (length + 1);
          if (!file.ReadLastAt(FileOffset(0), content, length)) return false;
          hash = XXH3_128bits(content, length);
          contents[index] = content;
          if (capture_ != nullptr) CaptureWhole(index, content, length, hash);
          return true;
        },
        keepGoing_);
    if (!runs) return std::nullopt;
    MatchClasses classes;
    for (std::vector<std::size_t>& run : *runs) {
      while (run.size() >= 2) {
        std::vector<std::size_t> same{run.front()};
        std::vector<std::size_t> rest;
        const char* first = contents[run.front()];
        for (std::size_t k = 1; k < run.size(); ++k) {
          const bool equal = BlocksMatch(contents[run[k]], first, 0, length);
          (equal ? same : rest).push_back(run[k]);
        }
        if (same.size() >= 2) classes.push_back(std::move(same));
        run = std::move(rest);
      }
    }
    return classes;
  }

  /// Reads the members block by block, side by side, splitting them wherever
  /// their blocks differ; a member that fails to read drops out.
  std::optional<MatchClasses> SideBySide(const std::vector<std::size_t>& members) {
    struct Reader {
      std::size_t index;
      InputFile file;
      char* block = nullptr;   // the first block's slot in the shared area, or `own`
      std::size_t room = 0;    // of `block`
      std::unique_ptr<char[]> own;
      bool firstRead = false;  // the first block is already in `block`
      HashState whole{nullptr, &XXH3_freeState};  // capturing: the bytes read so far

      /// Room for a block of `length` bytes (and the one more ReadLastAt asks
      /// for). Blocks grow only for the members still alike, so files that
      /// differ early never cost more than their slot of the first blocks.
      void Reserve(std::size_t length) {
        if (room > length) return;
        own.reset(new char[length + 1]);
        block = own.get();
        room = length + 1;
      }
    };
    // A small file compared at sample positions is read whole, in one read
    // per file, and compared at its samples only: a few more bytes copied
    // cost less than a second read. Other sampled comparisons read the last
    // block first: files that begin with the same header (a file format's)
    // have their first samples in it, and differ sooner at the end; the rest
    // is then read from the start.
    const bool whole = positions_ != nullptr && size_ <= static_cast<ByteCount>(kWholeSampledFile);
    const ByteCount tailStart =
        !whole && positions_ != nullptr && size_ > static_cast<ByteCount>(kFirstBlock) ? size_ - kFirstBlock : 0;
    const auto firstLength = static_cast<std::size_t>(
        whole ? size_ : std::min<ByteCount>(kFirstBlock, size_ - tailStart));
    // The first blocks of all members in one area, kept by the thread from
    // set to set: no allocation per file.
    thread_local std::vector<char> firstBlocks;
    const std::size_t slot = std::max(firstLength, kFirstBlock) + 1;
    if (firstBlocks.size() < members.size() * slot) firstBlocks.resize(members.size() * slot);
    std::vector<Reader> readers;
    readers.reserve(members.size());
    for (std::size_t index : members) {
      Reader reader{index, {}, firstBlocks.data() + readers.size() * slot, slot, {}, false,
                    capture_ != nullptr ? NewHashState() : HashState{nullptr, &XXH3_freeState}};
      if (reader.file.Open(folders_, paths_[index], index, size_, SizeCheck::ByReading)) {
        readers.push_back(std::move(reader));
      }
    }
    if (readers.size() < 2) return MatchClasses{};

    const std::size_t cap = std::clamp<std::size_t>(kSideBySideBudget / readers.size(),
                                                    kFirstBlock, kMaxBlock);
    // The first blocks are taken from the page cache where they are there.
    // Only the members that are not are advised to the kernel, all at once,
    // so a cold disk reads them together rather than one after another; on a
    // warm cache that costs no call at all.
    const bool firstIsLast = tailStart + static_cast<ByteCount>(firstLength) == size_;
    for (Reader& reader : readers) {
      reader.Reserve(firstLength);
      reader.firstRead =
          reader.file.ReadCachedAt(FileOffset(tailStart), reader.block, firstLength, firstIsLast) ==
          platform::ComparedFile::Cached::Read;
      if (!reader.firstRead) {
        reader.file.Prefetch(FileOffset(0), std::min<ByteCount>(size_, kPrefetchBytes));
        if (tailStart > kPrefetchBytes) reader.file.Prefetch(FileOffset(tailStart), kFirstBlock);
      }
    }
    std::vector<std::vector<Reader*>> groups(1);
    for (Reader& reader : readers) groups[0].push_back(&reader);
    std::size_t block = kFirstBlock;
    // The blocks in reading order: [tailStart, size) first when the tail
    // goes first, then from 0 up to wherever the read ends.
    const ByteCount forwardEnd = tailStart > 0 ? tailStart : size_;
    ByteCount forward = tailStart > 0 ? 0 : static_cast<ByteCount>(firstLength);
    bool first = true;
    // Scratch lists, reused from block to block and group to group: a new
    // list is made only for a group that stays alike.
    std::vector<Reader*> live, same, rest;
    live.reserve(readers.size());
    same.reserve(readers.size());
    rest.reserve(readers.size());
    std::vector<std::vector<Reader*>> next;
    for (ByteCount offset = tailStart; !groups.empty();) {
      const auto length = static_cast<std::size_t>(
          first ? firstLength : std::min<ByteCount>(block, forwardEnd - offset));
      next.clear();
      for (auto& group : groups) {
        live.clear();
        const bool last = offset + static_cast<ByteCount>(length) == size_;
        for (Reader* reader : group) {
          const bool alreadyRead = first && reader->firstRead;
          if (!alreadyRead) reader->Reserve(length);
          char* block = reader->block;
          if (alreadyRead ||
              (last ? reader->file.ReadLastAt(FileOffset(offset), block, length)
                    : reader->file.ReadAt(FileOffset(offset), block, length))) {
            if (reader->whole) Capture(*reader, block, length, first);
            live.push_back(reader);
          } else {
            if (capture_ != nullptr) (*capture_)[reader->index] = {};
            reader->file.Close();
          }
        }
        while (live.size() >= 2) {
          same.assign(1, live.front());
          rest.clear();
          for (std::size_t k = 1; k < live.size(); ++k) {
            const bool equal = BlocksMatch(live[k]->block, live[0]->block, offset, length);
            (equal ? same : rest).push_back(live[k]);
          }
          if (same.size() >= 2) {
            next.emplace_back(same.begin(), same.end());
          } else {
            Leave(*same.front(), offset + static_cast<ByteCount>(length), first);
          }
          live.swap(rest);
        }
        for (Reader* reader : live) Leave(*reader, offset + static_cast<ByteCount>(length), first);
      }
      groups.swap(next);
      if (!first) forward = offset + static_cast<ByteCount>(length);
      first = false;
      block = std::min(block * 2, cap);
      if (!keepGoing_()) return std::nullopt;
      if (forward >= forwardEnd) break;
      offset = forward;
    }
    MatchClasses classes;
    for (const auto& group : groups) {
      std::vector<std::size_t>& members = classes.emplace_back();
      for (const Reader* reader : group) {
        members.push_back(reader->index);
        if (reader->whole) (*capture_)[reader->index].whole = ToDigest(XXH3_128bits_digest(reader->whole.get()));
      }
    }
    return classes;
  }

  /// Capturing: a block just read, in reading order from the start.
  template <typename Reader>
  void Capture(Reader& reader, const char* block, std::size_t length, bool first) {
    if (first) (*capture_)[reader.index].head = ToDigest(XXH3_128bits(block, std::min(length, kEdgeBytes)));
    XXH3_128bits_update(reader.whole.get(), block, length);
  }

  /// A member no other member matches any more. Capturing, one that was alike
  /// past its first block is read on to its end for its whole digest (one
  /// that differed at once keeps only its head).
  template <typename Reader>
  void Leave(Reader& reader, ByteCount readUpTo, bool first) {
    if (reader.whole && (!first || readUpTo == size_)) {
      bool ok = true;
      char* const buffer = HashBuffer();
      for (ByteCount offset = readUpTo; ok && offset < size_;) {
        const auto length = static_cast<std::size_t>(std::min<ByteCount>(kHashBlock, size_ - offset));
        const bool last = offset + static_cast<ByteCount>(length) == size_;
        ok = last ? reader.file.ReadLastAt(FileOffset(offset), buffer, length)
                  : reader.file.ReadAt(FileOffset(offset), buffer, length);
        if (ok) XXH3_128bits_update(reader.whole.get(), buffer, length);
        offset += static_cast<ByteCount>(length);
      }
      if (ok) (*capture_)[reader.index].whole = ToDigest(XXH3_128bits_digest(reader.whole.get()));
    }
    reader.whole.reset();
    reader.file.Close();
  }

  CandidateFiles& folders_;
  const std::vector<FilePath>& paths_;
  ByteCount size_;
  const KeepGoing& keepGoing_;
  const std::vector<ByteCount>* positions_;
  std::vector<ContentDigests>* capture_;
};

}  // namespace

std::vector<ByteCount> SamplePositions(ByteCount size, int samples) {
  std::vector<ByteCount> positions;
  ForEachSampleOffset(size, samples, [&](ByteCount offset) { positions.push_back(offset + 1); });
  return positions;
}

bool ReadSampleSignature(CandidateFiles& folders, const FilePath& path, ByteCount size,
                         int samples, std::string& signature, const KeepGoing& keepGoing,
                         std::size_t member) {
  signature.clear();
  if (samples <= 0) return false;
  // No status call: the read that reaches the last byte also makes sure the
  // file ends there, and anything but a regular file fails to read.
  InputFile file;
  if (!file.Open(folders, path, member, size, SizeCheck::ByReading)) return false;
  if (size < samples) {
    signature.resize(static_cast<std::size_t>(size) + 1);
    const bool ok = file.ReadLastAt(FileOffset(0), signature.data(), static_cast<std::size_t>(size));
    signature.resize(static_cast<std::size_t>(size));
    return ok;
  }
  signature.resize(static_cast<std::size_t>(samples) * 2 + 1);
  char* spread = signature.data();
  char* head = spread + samples;
  // A file that fits in one window is one read. Otherwise the first N bytes
  // are one read, and the spread positions are read a window at a time when
  // they lie closer together than a page, else one byte each. The last
  // spread position is the final byte.
  const bool dense = size / samples < kDenseStride;
  thread_local std::unique_ptr<char[]> window(new char[kSampleWindow + 1]);
  ByteCount windowStart = 0;
  ByteCount windowEnd = 0;
  if (dense && size <= static_cast<ByteCount>(kSampleWindow)) {
    if (!file.ReadLastAt(FileOffset(0), window.get(), static_cast<std::size_t>(size))) return false;
    windowEnd = size;
    std::copy_n(window.get(), samples, head);
  } else if (!file.ReadAt(FileOffset(0), head, static_cast<std::size_t>(samples))) {
    return false;
  }
  bool ok = true;
  int next = 0;
  ForEachSampleOffset(size, samples, [&](ByteCount offset) {
    if (!ok || next >= samples) return;  // the second pass is already read
    if (!dense) {
      // Far apart, each sample is a read of its own: on a slow disk a large
      // file takes a while, so Stop is heard between them.
      if (next % kSamplesBetweenChecks == kSamplesBetweenChecks - 1 && !keepGoing()) {
        ok = false;
        return;
      }
      char* at = spread + next++;
      ok = offset == size - 1 ? file.ReadLastAt(FileOffset(offset), at, 1)
                              : file.ReadAt(FileOffset(offset), at, 1);
      return;
    }
    if (offset < windowStart || offset >= windowEnd) {
      if (windowEnd > 0 && !keepGoing()) {
        ok = false;
        return;
      }
      const auto length = static_cast<std::size_t>(
          std::min<ByteCount>(static_cast<ByteCount>(kSampleWindow), size - offset));
      const bool toEnd = offset + static_cast<ByteCount>(length) == size;
      if (!(toEnd ? file.ReadLastAt(FileOffset(offset), window.get(), length)
                  : file.ReadAt(FileOffset(offset), window.get(), length))) {
        ok = false;
        return;
      }
      windowStart = offset;
      windowEnd = offset + static_cast<ByteCount>(length);
    }
    spread[next++] = window[static_cast<std::size_t>(offset - windowStart)];
  });
  signature.resize(static_cast<std::size_t>(samples) * 2);
  return ok;
}

std::optional<MatchClasses> SampleMatchClasses(CandidateFiles& folders,
                                               const std::vector<FilePath>& paths,
                                               ByteCount size, int samples,
                                               const KeepGoing& keepGoing) {
  if (samples > 0 && paths.size() <= kMaxOpenAtOnce && size / samples < kSideBySideStride) {
    // Samples a few pages apart at most: the files are read side by side
    // like Exact's, only the sampled bytes compared, so the reads stop where
    // the files' samples first differ.
    // The offsets come as two ascending runs (the spread samples, then the
    // first bytes): merged, not sorted, into lists the thread keeps.
    thread_local std::vector<ByteCount> offsets;
    thread_local std::vector<ByteCount> positions;
    offsets.clear();
    ForEachSampleOffset(size, samples, [&](ByteCount offset) { offsets.push_back(offset); });
    const auto firstRun = std::is_sorted_until(offsets.begin(), offsets.end());
    positions.resize(offsets.size());
    std::merge(offsets.begin(), firstRun, firstRun, offsets.end(), positions.begin());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    if (static_cast<ByteCount>(positions.size()) == size) {
      // Every byte is a sample: the plain comparison gives the same answer.
      return ExactComparer(folders, paths, size, keepGoing).Run();
    }
    return ExactComparer(folders, paths, size, keepGoing, &positions).Run();
  }
  const std::size_t signatureSize = static_cast<std::size_t>(
      size < samples ? size : static_cast<ByteCount>(samples) * 2);
  const bool keepSignatures = signatureSize * paths.size() <= kSignatureBudget;
  std::vector<std::string> signatures(keepSignatures ? paths.size() : 0);

  std::vector<std::size_t> all(paths.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
  std::string scratch;
  auto runs = SplitByHash(
      all,
      [&](std::size_t index, XXH128_hash_t& hash) {
        std::string& signature = keepSignatures ? signatures[index] : scratch;
        if (!ReadSampleSignature(folders, paths[index], size, samples, signature, keepGoing, index)) return false;
        hash = XXH3_128bits(signature.data(), signature.size());
        return true;
      },
      keepGoing);
  if (!runs) return std::nullopt;

  // Equal hashes are confirmed by comparing the signatures themselves.
  MatchClasses classes;
  for (const auto& run : *runs) {
    std::vector<std::pair<std::string, std::vector<std::size_t>>> found;
    for (std::size_t index : run) {
      std::string reread;
      if (!keepSignatures) {
        if (!keepGoing()) return std::nullopt;
        if (!ReadSampleSignature(folders, paths[index], size, samples, reread, keepGoing)) continue;
      }
      const std::string& signature = keepSignatures ? signatures[index] : reread;
      auto match = std::find_if(found.begin(), found.end(),
                                [&](const auto& entry) { return entry.first == signature; });
      if (match != found.end()) {
        match->second.push_back(index);
      } else {
        found.emplace_back(signature, std::vector<std::size_t>{index});
      }
    }
    for (auto& entry : found) {
      if (entry.second.size() >= 2) classes.push_back(std::move(entry.second));
    }
  }
  SortClasses(classes);
  return classes;
}

std::optional<MatchClasses> ExactMatchClasses(CandidateFiles& folders,
                                              const std::vector<FilePath>& paths,
                                              ByteCount size, const KeepGoing& keepGoing,
                                              std::vector<ContentDigests>* capture) {
  if (capture != nullptr) capture->assign(paths.size(), {});
  return ExactComparer(folders, paths, size, keepGoing, nullptr, capture).Run();
}

std::optional<Digest128> ReadDigest(CandidateFiles& folders, const FilePath& path, ByteCount size,
                                    DigestLevel level, const KeepGoing& keepGoing, std::size_t member) {
  InputFile file;
  if (!file.Open(folders, path, member, size, SizeCheck::AtOpen)) return std::nullopt;
  const auto edge = static_cast<std::size_t>(std::min<ByteCount>(size, kEdgeBytes));
  const ByteCount start = level == DigestLevel::Tail ? size - static_cast<ByteCount>(edge) : 0;
  const ByteCount end = level == DigestLevel::Whole ? size : start + static_cast<ByteCount>(edge);
  const HashState state = NewHashState();
  if (!state) return std::nullopt;
  char* const buffer = HashBuffer();
  for (ByteCount offset = start; offset < end;) {
    const auto length = static_cast<std::size_t>(std::min<ByteCount>(kHashBlock, end - offset));
    if (!file.ReadAt(FileOffset(offset), buffer, length)) return std::nullopt;
    XXH3_128bits_update(state.get(), buffer, length);
    offset += static_cast<ByteCount>(length);
    if (!keepGoing()) return std::nullopt;
  }
  return ToDigest(XXH3_128bits_digest(state.get()));
}

}  // namespace veltrix::scan
