/*
 * These tests check GroupSimilarPictures and HashIndex against hand-worked cases and brute-force
 * comparisons. Grouping is checked in four ways: a reference claims its neighbours without
 * chaining through them, ties on choosing the reference are broken in a set order, the remaining
 * members follow by distance, and the result does not depend on the input order.
 * HashIndex::ForEachWithin must report exactly the pairs a full pairwise scan finds, both at the
 * distance the index was built for and at a smaller one.
 */
#include "pictures/PictureGrouping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>

namespace veltrix::pictures {
namespace {

// Flattens each group to its members' input indices in group order, so a whole grouping compares
// with one equality.
std::vector<std::vector<std::size_t>> Members(const std::vector<PictureGroup>& groups) {
  std::vector<std::vector<std::size_t>> out;
  for (const PictureGroup& group : groups) {
    std::vector<std::size_t> members;
    for (const PictureMember& member : group.members) members.push_back(member.picture);
    out.push_back(members);
  }
  return out;
}

TEST(PictureGroupingTest, GroupsDoNotChainThroughAMiddlePicture) {
  // a is 6 bits from b, b 6 bits from c, a 12 bits from c; with 8 allowed, a
  // (the largest) takes b, and c stays alone: no group of three.
  const PictureHash a = 0;
  const PictureHash b = 0x3F;
  const PictureHash c = 0xFFF;
  // a has the largest second field, so it leads even though it is listed last, at index 2.
  const std::vector<HashedPicture> pictures = {{c, 100, 1, "/c"}, {b, 200, 1, "/b"}, {a, 300, 1, "/a"}};
  const auto groups = GroupSimilarPictures(pictures, 8);
  ASSERT_EQ(groups.size(), 1u);
  // c is 12 bits from a, which is over 8, and is not offered to b. Alone, it forms no group, which
  // is why only one group comes back.
  EXPECT_EQ(Members(groups)[0], (std::vector<std::size_t>{2, 1}));
  EXPECT_EQ(groups[0].members[1].distance, 6);
}

TEST(PictureGroupingTest, TheReferenceHasTheMostPixelsThenTheLargestFileThenThePathFirst) {
  struct Case {
    const char* name;
    std::vector<HashedPicture> pictures;
    std::size_t reference;
  };
  // In every case index 1 must lead. With "pixels", 400 wins even with the smallest third field.
  // With "file size", all tie at 400 and 30 wins. With "path", everything ties and "/a" sorts
  // first. Identical hashes keep all three within 4.
  const std::vector<Case> cases = {
      {"pixels", {{1, 100, 900, "/a"}, {1, 400, 10, "/b"}, {1, 200, 50, "/c"}}, 1},
      {"file size", {{1, 400, 10, "/a"}, {1, 400, 30, "/b"}, {1, 400, 20, "/c"}}, 1},
      {"path", {{1, 400, 10, "/b"}, {1, 400, 10, "/a"}, {1, 400, 10, "/c"}}, 1},
  };
  for (const Case& c : cases) {
    const auto groups = GroupSimilarPictures(c.pictures, 4);
    ASSERT_EQ(groups.size(), 1u) << c.name;
    EXPECT_EQ(groups[0].members[0].picture, c.reference) << c.name;
    EXPECT_EQ(groups[0].members.size(), 3u) << c.name;
  }
}

TEST(PictureGroupingTest, MembersAfterTheReferenceGoByDistance) {
  // Distances from the reference's hash 0 are: far 3, near 1, middle 2. So the expected order is
  // ref, near, middle, far.
  const std::vector<HashedPicture> pictures = {
      {0b111, 10, 1, "/far"}, {0b1, 10, 1, "/near"}, {0, 99, 1, "/ref"}, {0b11, 10, 1, "/middle"}};
  const auto groups = GroupSimilarPictures(pictures, 4);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(Members(groups)[0], (std::vector<std::size_t>{2, 1, 3, 0}));
}

TEST(PictureGroupingTest, TheOrderOfTheInputDoesNotChangeTheGroups) {
  std::mt19937_64 random(5);
  std::vector<HashedPicture> pictures;
  std::vector<std::string> names;
  for (int i = 0; i < 600; ++i) names.push_back("/p" + std::to_string(i));
  for (int i = 0; i < 300; ++i) {
    const PictureHash base = random();
    pictures.push_back({base, static_cast<std::int64_t>(random() % 5), 1, names[i]});
  }
  // Each copy flips two random bits. When both draws hit the same bit, the copy equals its source
  // at distance 0.
  for (int i = 0; i < 300; ++i) {  // near copies of the first hundred
    pictures.push_back({pictures[i % 100].hash ^ (PictureHash{1} << (random() % 64)) ^ (PictureHash{1} << (random() % 64)),
                        static_cast<std::int64_t>(random() % 5), 1, names[300 + i]});
  }
  auto asPaths = [&](const std::vector<HashedPicture>& list) {
    std::set<std::vector<std::string>> out;
    for (const PictureGroup& group : GroupSimilarPictures(list, 6)) {
      std::vector<std::string> paths;
      for (const PictureMember& m : group.members) {
        // Input indices change after the shuffle, so members are identified by path plus hash. The
        // set of groups ignores the order the groups come in.
        paths.push_back(std::string(list[m.picture].path) + "#" + std::to_string(list[m.picture].hash));
      }
      out.insert(paths);
    }
    return out;
  };
  const auto expected = asPaths(pictures);
  std::shuffle(pictures.begin(), pictures.end(), random);
  EXPECT_EQ(asPaths(pictures), expected);
}

TEST(PictureGroupingTest, ALargeSetGroupsAsComparingEveryPairWould) {
  // Enough pictures that their neighbours are found on two threads; the
  // groups must be the ones the plain greedy pass over every pair makes.
  std::mt19937_64 random(11);
  std::vector<std::string> names;
  std::vector<HashedPicture> pictures;
  constexpr int kSources = 10500;
  constexpr int kCount = 21000;
  for (int i = 0; i < kCount; ++i) names.push_back("/q" + std::to_string(i));
  for (int i = 0; i < kCount; ++i) {
    PictureHash hash = random();
    if (i >= kSources) {  // a near copy of an earlier picture
      hash = pictures[random() % kSources].hash;
      for (int flips = static_cast<int>(random() % 9); flips > 0; --flips) hash ^= PictureHash{1} << (random() % 64);
    }
    pictures.push_back({hash, static_cast<std::int64_t>(random() % 7), static_cast<std::int64_t>(random() % 3), names[i]});
  }
  constexpr int kDistance = 8;
  // order lists pictures from best reference to worst. rank inverts it, so neighbours at equal
  // distance sort in reference order.
  std::vector<std::size_t> order(pictures.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return ReferenceBefore(pictures[a], pictures[b]); });
  std::vector<std::size_t> rank(pictures.size());
  for (std::size_t i = 0; i < order.size(); ++i) rank[order[i]] = i;
  std::vector<bool> grouped(pictures.size(), false);
  std::vector<std::vector<std::size_t>> expected;
  for (std::size_t reference : order) {
    if (grouped[reference]) continue;
    // Pairs sort by distance first and then by rank. That is the member order GroupSimilarPictures
    // is expected to produce.
    std::vector<std::pair<int, std::size_t>> near;  // (distance, rank)
    for (std::size_t other = 0; other < pictures.size(); ++other) {
      if (other == reference || grouped[other]) continue;
      const int distance = HashDistance(pictures[reference].hash, pictures[other].hash);
      if (distance <= kDistance) near.emplace_back(distance, rank[other]);
    }
    // A picture with no unclaimed neighbour is left unmarked, so a later reference can still take
    // it as a member.
    if (near.empty()) continue;
    std::sort(near.begin(), near.end());
    std::vector<std::size_t>& group = expected.emplace_back(1, reference);
    grouped[reference] = true;
    for (const auto& [distance, r] : near) {
      group.push_back(order[r]);
      grouped[order[r]] = true;
    }
  }
  EXPECT_EQ(Members(GroupSimilarPictures(pictures, kDistance)), expected);
}

TEST(HashIndexTest, FindsExactlyWhatComparingEveryPairFinds) {
  std::mt19937_64 random(11);
  std::vector<HashedPicture> pictures;
  for (int i = 0; i < 2000; ++i) {
    PictureHash hash = random();
    // Every third picture after the first copies an earlier hash with up to 19 flips. This puts
    // many pairs near each distance tested.
    if (i % 3 == 0 && i > 0) {  // a third lie near an earlier one
      hash = pictures[random() % pictures.size()].hash;
      const int flips = static_cast<int>(random() % 20);
      for (int f = 0; f < flips; ++f) hash ^= PictureHash{1} << (random() % 64);
    }
    pictures.push_back({hash, 1, 1, ""});
  }
  // 0 admits only exact matches, and 64 admits every picture, since hashes have 64 bits.
  for (int maxDistance : {0, 1, 3, 4, 7, 10, 12, 14, 17, 31, 64}) {
    HashIndex index(pictures, maxDistance);
    for (int q = 0; q < 200; ++q) {
      // ANDing three random words sets each bit with probability 1/8. So a query differs from its
      // source in about 8 bits.
      const PictureHash query = pictures[random() % pictures.size()].hash ^ (random() & random() & random());
      std::set<std::pair<std::size_t, int>> found, expected;
      // The insert check fails if the index reports the same picture twice.
      index.ForEachWithin(query, maxDistance, [&](std::size_t i, int d) { EXPECT_TRUE(found.insert({i, d}).second); });
      for (std::size_t i = 0; i < pictures.size(); ++i) {
        const int d = HashDistance(query, pictures[i].hash);
        if (d <= maxDistance) expected.insert({i, d});
      }
      ASSERT_EQ(found, expected) << "distance " << maxDistance << ", " << index.blocks() << " blocks";
      // A nearer distance than the index was made for is answered too.
      found.clear();
      // Integer halving: 7 gives 3, and 1 gives 0. The expected set is cut to match on the next
      // line.
      index.ForEachWithin(query, maxDistance / 2, [&](std::size_t i, int d) { found.insert({i, d}); });
      for (auto it = expected.begin(); it != expected.end();) it = it->second > maxDistance / 2 ? expected.erase(it) : std::next(it);
      ASSERT_EQ(found, expected) << "half of " << maxDistance;
    }
  }
}

}  // namespace
}  // namespace veltrix::pictures
