/*
 * Checks SettleByDigests. It sorts same-size members into proven duplicate groups and into
 * unsettled sets that still need a byte comparison, using cached head, tail and whole digests and
 * calling back only for members that are not cached. Each table case fakes the callback from its
 * fresh list, counts the calls, and fails if a cached member is ever read. SettledBeforeRead is
 * checked too: a time older than the read by more than kSettledNs passes, while a time within that
 * margin or after the read fails.
 */
#include "scan/ContentDigests.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace veltrix::scan {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Puts one number in both halves, so equal numbers give equal digests and different numbers give
// different ones.
constexpr Digest128 D(std::uint64_t n) { return {n, n}; }

// Builds a member whose digests come from the cache; a head, tail or whole left out stays unset.
DigestMember Cached(std::optional<std::uint64_t> head, std::optional<std::uint64_t> whole,
                    std::optional<std::uint64_t> tail = std::nullopt) {
  DigestMember member;
  member.cached = true;
  if (head) member.digests.head = D(*head);
  if (tail) member.digests.tail = D(*tail);
  if (whole) member.digests.whole = D(*whole);
  return member;
}

/// A member read in this scan: its digests come from `content` when asked.
struct Fresh {
  std::uint64_t head, tail, whole;
};

struct Case {
  const char* what;
  std::vector<DigestMember> members;
  std::vector<std::pair<std::size_t, Fresh>> fresh;  // members not cached, and their content
  // The expected groups and unsettled sets, given as member indices.
  std::vector<std::vector<std::size_t>> groups;
  std::vector<std::vector<std::size_t>> unsettled;
  int reads;  // digests read from fresh members
};

TEST(SettleByDigests, SettlesWhatTheDigestsProveAndNoMore) {
  // In the last case the two fresh members have all three digests read, six calls in all, yet they
  // end up unsettled rather than grouped, as the case name says.
  const std::vector<Case> cases = {
      {"different heads: nothing to read, no group", {Cached(1, 10), Cached(2, 20), Cached(3, std::nullopt)}, {}, {}, {}, 0},
      {"same whole digests: a group", {Cached(1, 10), Cached(1, 10), Cached(2, 30)}, {}, {{0, 1}}, {}, 0},
      {"same head, whole unknown: read both", {Cached(1, std::nullopt), Cached(1, 10)}, {}, {}, {{0, 1}}, 0},
      {"tails tell apart what heads can't", {Cached(1, std::nullopt, 5), Cached(1, std::nullopt, 6)}, {}, {}, {}, 0},
      {"a changed file differing at its head costs one read",
       {Cached(1, 10), Cached(2, 20), {}}, {{2, {3, 0, 0}}}, {}, {}, 1},
      {"a changed file equal to a cached one is grouped with it",
       {Cached(1, 10), Cached(2, 20), {}}, {{2, {1, 7, 10}}}, {{0, 2}}, {}, 2},
      {"files read afresh only are compared byte for byte",
       {Cached(9, 90), {}, {}}, {{1, {1, 7, 10}}, {2, {1, 7, 10}}}, {}, {{1, 2}}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<DigestMember> members = c.members;
    int reads = 0;
    // Answers only for members listed in fresh, at the level asked; a call for any other member
    // fails the test.
    const ComputeDigest compute = [&](std::size_t member, DigestLevel level) -> std::optional<Digest128> {
      ++reads;
      for (const auto& [index, fresh] : c.fresh) {
        if (index != member) continue;
        switch (level) {
          case DigestLevel::Head: return D(fresh.head);
          case DigestLevel::Tail: return D(fresh.tail);
          case DigestLevel::Whole: return D(fresh.whole);
        }
      }
      ADD_FAILURE() << "a cached member was read";
      return std::nullopt;
    };
    const DigestVerdict verdict = SettleByDigests(members, compute);
    EXPECT_EQ(verdict.groups, c.groups);
    EXPECT_EQ(verdict.unsettled, c.unsettled);
    EXPECT_EQ(reads, c.reads);
  }
}

TEST(SettleByDigests, AnUnreadableChangedFileMatchesNothing) {
  std::vector<DigestMember> members = {Cached(1, 10), {}};
  // A fresh member whose digests cannot be read ends up neither in a group nor in an unsettled
  // set.
  const DigestVerdict verdict = SettleByDigests(members, [](std::size_t, DigestLevel) { return std::nullopt; });
  EXPECT_THAT(verdict.groups, IsEmpty());
  EXPECT_THAT(verdict.unsettled, IsEmpty());
}

TEST(SettledBeforeRead, TimesWithinTheMarginOfTheReadAreNotKept) {
  const std::int64_t read = 1'000'000'000'000;
  platform::FileStamp stamp;
  // Both times lie one nanosecond beyond the margin before the read, so the stamp passes.
  stamp.mtimeNs = read - kSettledNs - 1;
  stamp.ctimeNs = stamp.mtimeNs;
  EXPECT_TRUE(SettledBeforeRead(stamp, read));
  stamp.ctimeNs = read - kSettledNs + 1;  // changed (chmod, an edit with its mtime put back) just before
  EXPECT_FALSE(SettledBeforeRead(stamp, read));
  stamp.ctimeNs = stamp.mtimeNs;
  stamp.mtimeNs = read + 5;  // written while being read
  EXPECT_FALSE(SettledBeforeRead(stamp, read));
}

}  // namespace
}  // namespace veltrix::scan
