#include "pictures/PictureGrouping.h"

#include <algorithm>
#include <numeric>

namespace veltrix::pictures {

bool ReferenceBefore(const HashedPicture& a, const HashedPicture& b) {
  if (a.pixels != b.pixels) return a.pixels > b.pixels;
  if (a.fileSize != b.fileSize) return a.fileSize > b.fileSize;
  return a.path < b.path;
}

HashIndex::HashIndex(std::span<const HashedPicture> pictures) : pictures_(pictures), seen_(pictures.size(), 0) {
  for (int block = 0; block < kBlocks; ++block) {
    std::vector<std::uint32_t>& offsets = offsets_[block];
    offsets.assign((1u << kBlockBits) + 1, 0);
    for (const HashedPicture& picture : pictures) {
      ++offsets[((picture.hash >> (block * kBlockBits)) & 0xFFFF) + 1];
    }
    std::partial_sum(offsets.begin(), offsets.end(), offsets.begin());
    std::vector<std::uint32_t> next(offsets.begin(), offsets.end() - 1);
    ids_[block].resize(pictures.size());
    for (std::uint32_t i = 0; i < pictures.size(); ++i) {
      ids_[block][next[(pictures[i].hash >> (block * kBlockBits)) & 0xFFFF]++] = i;
    }
  }
}

void HashIndex::CollectBlockNeighbours(std::uint32_t key, int radius) {
  keys_.clear();
  keys_.push_back(key);
  // Every key differing in 1 .. radius bits, each once: flip bits in rising
  // positions only.
  struct Partial {
    std::uint32_t key;
    int nextBit;
    int flipped;
  };
  std::vector<Partial> stack{{key, 0, 0}};
  while (!stack.empty()) {
    const Partial partial = stack.back();
    stack.pop_back();
    if (partial.flipped == radius) continue;
    for (int bit = partial.nextBit; bit < kBlockBits; ++bit) {
      const std::uint32_t flippedKey = partial.key ^ (1u << bit);
      keys_.push_back(flippedKey);
      stack.push_back({flippedKey, bit + 1, partial.flipped + 1});
    }
  }
}

std::vector<PictureGroup> GroupSimilarPictures(std::span<const HashedPicture> pictures, int maxDistance) {
  std::vector<std::size_t> order(pictures.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return ReferenceBefore(pictures[a], pictures[b]); });
  std::vector<std::size_t> rank(pictures.size());
  for (std::size_t i = 0; i < order.size(); ++i) rank[order[i]] = i;

  HashIndex index(pictures);
  std::vector<bool> grouped(pictures.size(), false);
  std::vector<PictureGroup> groups;
  std::vector<PictureMember> found;
  for (std::size_t reference : order) {
    if (grouped[reference]) continue;
    found.clear();
    index.ForEachWithin(pictures[reference].hash, maxDistance, [&](std::size_t other, int distance) {
      if (other != reference && !grouped[other]) found.push_back({other, distance});
    });
    if (found.empty()) continue;
    std::sort(found.begin(), found.end(), [&](const PictureMember& a, const PictureMember& b) {
      if (a.distance != b.distance) return a.distance < b.distance;
      return rank[a.picture] < rank[b.picture];
    });
    PictureGroup group;
    group.members.reserve(found.size() + 1);
    group.members.push_back({reference, 0});
    grouped[reference] = true;
    for (const PictureMember& member : found) {
      grouped[member.picture] = true;
      group.members.push_back(member);
    }
    groups.push_back(std::move(group));
  }
  return groups;
}

}  // namespace veltrix::pictures
