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
/// hash, without looking at every hash.
class HashIndex {
 public:
  explicit HashIndex(std::span<const HashedPicture> pictures);
  /// Calls `found(index, distance)` once for each picture within
  /// `maxDistance` bits of `hash` (0 to 64), in no particular order.
  template <typename Found>
  void ForEachWithin(PictureHash hash, int maxDistance, Found&& found);

 private:
  static constexpr int kBlocks = 4;
  static constexpr int kBlockBits = 16;
  void CollectBlockNeighbours(std::uint32_t key, int radius);
  std::span<const HashedPicture> pictures_;
  std::vector<std::uint32_t> offsets_[kBlocks];  // 65537 each: where a key's pictures start
  std::vector<std::uint32_t> ids_[kBlocks];
  std::vector<std::uint32_t> seen_;              // the query that last saw each picture
  std::uint32_t query_ = 0;
  std::vector<std::uint32_t> keys_;              // scratch: block keys within the radius
};

template <typename Found>
void HashIndex::ForEachWithin(PictureHash hash, int maxDistance, Found&& found) {
  if (maxDistance >= 64 / kBlocks * kBlocks) {  // a radius that covers whole blocks: look at all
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
  const int radius = maxDistance / kBlocks;
  for (int block = 0; block < kBlocks; ++block) {
    const std::uint32_t key = static_cast<std::uint32_t>(hash >> (block * kBlockBits)) & 0xFFFF;
    CollectBlockNeighbours(key, radius);
    for (std::uint32_t neighbour : keys_) {
      for (std::uint32_t at = offsets_[block][neighbour]; at < offsets_[block][neighbour + 1]; ++at) {
        const std::uint32_t id = ids_[block][at];
        if (seen_[id] == query_) continue;
        seen_[id] = query_;
        const int distance = HashDistance(hash, pictures_[id].hash);
        if (distance <= maxDistance) found(id, distance);
      }
    }
  }
}

}  // namespace veltrix::pictures
