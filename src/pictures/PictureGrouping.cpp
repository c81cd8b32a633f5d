#include "pictures/PictureGrouping.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>
#include <thread>

namespace veltrix::pictures {

bool ReferenceBefore(const HashedPicture& a, const HashedPicture& b) {
  if (a.pixels != b.pixels) return a.pixels > b.pixels;
  if (a.fileSize != b.fileSize) return a.fileSize > b.fileSize;
  return a.path < b.path;
}

namespace {

/// From this many pictures on, the neighbours are found on two threads.
constexpr std::size_t kNeighboursOnTwoThreads = 20000;

/// How many keys of `bits` bits lie within `radius` bits of one key.
double KeysWithin(int bits, int radius) {
  double total = 0, term = 1;
  for (int k = 0; k <= radius && k <= bits; ++k) {
    total += term;
    term = term * (bits - k) / (k + 1);
  }
  return total;
}

/// The number of blocks (4 to 8) that makes a query cheapest for `count`
/// hashes and distance `maxDistance`: a key looked up costs about two and a
/// half times an entry compared in its bucket (measured with 100,000 hashes,
/// bench/pictures_bench.cpp "group N blocks").
int ChooseBlocks(std::size_t count, int maxDistance) {
  int best = 4;
  double bestCost = 0;
  for (int blocks = 4; blocks <= 8; ++blocks) {
    const int bits = (64 + blocks - 1) / blocks;
    const double keys = blocks * KeysWithin(bits, maxDistance / blocks);
    const double cost = keys * 2.5 + keys * static_cast<double>(count) / std::ldexp(1.0, bits);
    if (blocks == 4 || cost < bestCost) {
      best = blocks;
      bestCost = cost;
    }
  }
  return best;
}

}  // namespace

HashIndex::HashIndex(std::span<const HashedPicture> pictures, int maxDistance, int blocks)
    : pictures_(pictures), maxDistance_(maxDistance), seen_(pictures.size(), 0) {
  if (maxDistance < 0 || maxDistance >= 32) return;  // that far, every pair is as cheap
  const int count = blocks >= 4 && blocks <= 8 ? blocks : ChooseBlocks(pictures.size(), maxDistance);
  radius_ = maxDistance / count;
  int shift = 0;
  for (int b = 0; b < count; ++b) {
    Block& block = blocks_.emplace_back();
    block.shift = shift;
    block.bits = (64 - shift) / (count - b);  // the bits left, shared among the blocks left
    shift += block.bits;
    const std::uint32_t keyMask = (1u << block.bits) - 1;
    block.offsets.assign((std::size_t{1} << block.bits) + 1, 0);
    for (const HashedPicture& picture : pictures) ++block.offsets[((picture.hash >> block.shift) & keyMask) + 1];
    std::partial_sum(block.offsets.begin(), block.offsets.end(), block.offsets.begin());
    std::vector<std::uint32_t> next(block.offsets.begin(), block.offsets.end() - 1);
    block.entries.resize(pictures.size());
    for (std::uint32_t i = 0; i < pictures.size(); ++i) {
      block.entries[next[(pictures[i].hash >> block.shift) & keyMask]++] = {pictures[i].hash, i};
    }
    for (std::uint32_t mask = 0; mask <= keyMask; ++mask) {
      if (std::popcount(mask) <= radius_) block.masks.push_back(mask);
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

  // Each picture's neighbours within the distance do not depend on what is
  // grouped already, so a large set has them found first, on two threads
  // (each with its own index: a query marks what it has reported), and the
  // groups are then made in reference order exactly as one thread would.
  const bool twoThreads = pictures.size() >= kNeighboursOnTwoThreads;
  std::vector<std::vector<PictureMember>> neighbours;
  HashIndex index(pictures, maxDistance);
  if (twoThreads) {
    neighbours.resize(pictures.size());
    const auto findFrom = [&](HashIndex& own, std::size_t first) {
      for (std::size_t i = first; i < pictures.size(); i += 2) {
        own.ForEachWithin(pictures[i].hash, maxDistance, [&](std::size_t other, int distance) {
          if (other != i) neighbours[i].push_back({other, distance});
        });
      }
    };
    std::thread helper([&] {
      HashIndex own(pictures, maxDistance, index.blocks());
      findFrom(own, 1);
    });
    findFrom(index, 0);
    helper.join();
  }
  std::vector<bool> grouped(pictures.size(), false);
  std::vector<PictureGroup> groups;
  std::vector<PictureMember> found;
  for (std::size_t reference : order) {
    if (grouped[reference]) continue;
    found.clear();
    if (twoThreads) {
      for (const PictureMember& member : neighbours[reference]) {
        if (!grouped[member.picture]) found.push_back(member);
      }
    } else {
      index.ForEachWithin(pictures[reference].hash, maxDistance, [&](std::size_t other, int distance) {
        if (other != reference && !grouped[other]) found.push_back({other, distance});
      });
    }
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
