#pragma once

// What a comparison learns of a file's content besides its verdict: 128-bit
// digests (XXH3-128) of its head, its tail and its whole content. A content
// cache keeps them between scans; on the next scan they tell files apart, or
// together, without opening them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/FileRecord.h"

namespace veltrix::scan {

/// The head and the tail are this many bytes (the whole file when smaller).
inline constexpr std::size_t kEdgeBytes = 4096;

struct Digest128 {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  auto operator<=>(const Digest128&) const = default;
};

struct ContentDigests {
  std::optional<Digest128> head;   // of the first min(size, kEdgeBytes) bytes
  std::optional<Digest128> tail;   // of the last min(size, kEdgeBytes) bytes
  std::optional<Digest128> whole;  // of every byte
  bool empty() const { return !head && !tail && !whole; }
  bool operator==(const ContentDigests&) const = default;
  /// Adds what `other` knows and this does not.
  void Merge(const ContentDigests& other);
};

/// A digest may be kept only when the file's times lie clearly before its
/// bytes were read: a write later in the same clock tick would change neither
/// time, and the kept digest would no longer be the file's.
inline constexpr std::int64_t kSettledNs = 2'000'000'000;
bool SettledBeforeRead(const platform::FileStamp& stamp, std::int64_t readStartNs,
                       std::int64_t marginNs = kSettledNs);

enum class DigestLevel { Head, Tail, Whole };

/// One member of a size set as the digests see it.
struct DigestMember {
  ContentDigests digests;
  bool cached = false;  // the digests came from the cache (the file is not read here)
};

/// Reads one digest of a member that is not cached; nullopt when the file
/// can't be read (it then matches nothing).
using ComputeDigest = std::function<std::optional<Digest128>(std::size_t member, DigestLevel level)>;

/// The members of one size set sorted out by their digests.
struct DigestVerdict {
  /// Members proven equal by their whole digests, at least one of them
  /// cached: each ascending, two or more.
  std::vector<std::vector<std::size_t>> groups;
  /// Members the digests can't settle, to be compared byte for byte: each
  /// ascending, two or more.
  std::vector<std::vector<std::size_t>> unsettled;
};

/// Tells members apart by head, then tail, then whole digest, a level at a
/// time and only inside the classes the level before left together. A member
/// that isn't cached has its digests read when its class needs them; a
/// cached member is never read here: when it lacks the tail its class skips
/// that level, and when it lacks the whole digest its class is unsettled.
/// A class left with no cached member is unsettled too: files read in this
/// scan are compared byte for byte, as without a cache.
DigestVerdict SettleByDigests(std::vector<DigestMember>& members, const ComputeDigest& compute);

}  // namespace veltrix::scan
