#pragma once

// Groups of similar pictures. Groups never chain: each group is one reference
// picture and the pictures within the level's distance of that reference,
// not of each other. References are taken in a fixed order (most pixels,
// then the largest file, then path bytes), so the groups depend on the
// pictures alone, never on the order they were hashed in.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "pictures/PerceptualHash.h"

namespace veltrix::pictures {

struct HashedPicture {
  PictureHash hash = 0;
  std::int64_t pixels = 0;    // width x height as shown
  std::int64_t fileSize = 0;
  std::string_view path;      // the full path's bytes
};

struct PictureMember {
  std::size_t picture = 0;  // index into the pictures grouped
  int distance = 0;         // differing bits from the group's reference
};

/// The reference first (distance 0), then the others by distance, ties in
/// the reference order.
struct PictureGroup {
  std::vector<PictureMember> members;
};

/// True when `a` goes before `b` as a reference: more pixels, then the
/// larger file, then the smaller path bytes.
bool ReferenceBefore(const HashedPicture& a, const HashedPicture& b);

/// The groups of at least two pictures, in the order of their references.
/// A picture belongs to one group at most. Uses a multi-index of the four
/// 16-bit blocks of each hash (two hashes within `maxDistance` bits agree
/// within maxDistance / 4 bits on at least one block), so it looks at a few
/// candidates per picture rather than at every pair.
std::vector<PictureGroup> GroupSimilarPictures(std::span<const HashedPicture> pictures, int maxDistance);

/// The index itself: the pictures whose hashes lie within a distance of a
/// hash, without looking at every hash. The 64 bits are cut into blocks;
/// two hashes within T bits agree within T / blocks bits on at least one
/// block (pigeonhole), so a query looks only at the entries whose block lies
/// that close to its own. The number of blocks is chosen for T: more blocks
/// make fewer keys to look up but fuller buckets.
class HashIndex {
 public:
  /// `blocks`: 4 to 8, or 0 to let the index choose.
  HashIndex(std::span<const HashedPicture> pictures, int maxDistance, int blocks = 0);
  /// Calls `found(index, distance)` once for each picture within
  /// `maxDistance` bits of `hash` (at most the distance the index was made
  /// for), in no particular order.
  template <typename Found>
  void ForEachWithin(PictureHash hash, int maxDistance, Found&& found);

  int blocks() const { return static_cast<int>(blocks_.size()); }

 private:
  struct Entry {
    PictureHash hash;  // kept beside the number: a candidate is judged without a lookup
    std::uint32_t id;
  };
  struct Block {
    int shift = 0;
    int bits = 0;
    std::vector<std::uint32_t> offsets;  // 2^bits + 1: where a key's entries start
    std::vector<Entry> entries;
    std::vector<std::uint32_t> masks;    // every mask of `bits` bits with at most `radius` set
  };
  std::span<const HashedPicture> pictures_;
  int maxDistance_ = 0;
  int radius_ = 0;
  std::vector<Block> blocks_;
  std::vector<std::uint32_t> seen_;  // the query that last reported each picture
  std::uint32_t query_ = 0;
};

template <typename Found>
void HashIndex::ForEachWithin(PictureHash hash, int maxDistance, Found&& found) {
  if (maxDistance > maxDistance_ || blocks_.empty()) {  // beyond what the blocks cover: look at all
    for (std::size_t i = 0; i < pictures_.size(); ++i) {
      const int distance = HashDistance(hash, pictures_[i].hash);
      if (distance <= maxDistance) found(i, distance);
    }
    return;
  }
  ++query_;
  if (query_ == 0) {  // wrapped: forget every mark
    std::fill(seen_.begin(), seen_.end(), 0);
    query_ = 1;
  }
  for (const Block& block : blocks_) {
    const std::uint32_t key = static_cast<std::uint32_t>(hash >> block.shift) & ((1u << block.bits) - 1);
    const std::uint32_t* offsets = block.offsets.data();
    const Entry* entries = block.entries.data();
    for (const std::uint32_t mask : block.masks) {
      const std::uint32_t neighbour = key ^ mask;
      for (std::uint32_t at = offsets[neighbour]; at < offsets[neighbour + 1]; ++at) {
        const int distance = HashDistance(hash, entries[at].hash);
        if (distance > maxDistance) continue;
        // Found through several blocks: reported once.
        const std::uint32_t id = entries[at].id;
        if (seen_[id] == query_) continue;
        seen_[id] = query_;
        found(id, distance);
      }
    }
  }
}

}  // namespace veltrix::pictures
