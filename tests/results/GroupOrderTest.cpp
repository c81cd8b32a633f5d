/*
 * Checks how a built result list is reordered group by group. SpaceToFree sums what a range of
 * rows would free. OrderGroups moves whole groups by a key and direction, repaints their
 * alternating backgrounds and keeps the focus on its file. OrderForHeaderClick maps a
 * column-header click to the next order. Each test rebuilds the same eight rows from ThreeGroups,
 * so each case starts from the build's order, which is by group number.
 */
#include "results/GroupOrder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ResultsTestSupport.h"

namespace veltrix::results {
namespace {

using testing::MakeRow;

/// Groups as a build leaves them: by number, smallest files first.
///   group 0: three files of 10 bytes        -> frees 20
///   group 1: two files of 100 bytes         -> frees 100
///   group 2: three of 60, one resolved      -> frees 60
ResultList ThreeGroups() {
  // MakeRow's fourth argument is managed (resolved) and its fifth is checked. So each group's /a/
  // row is unchecked and /b/g2 is the only resolved row, and the mark checks in the reorder test
  // rely on this.
  ResultList list;
  list.Reset({MakeRow("/a/g0", 0, 10, false, false), MakeRow("/b/g0", 0, 10, false, true),
              MakeRow("/c/g0", 0, 10, false, true), MakeRow("/a/g1", 1, 100, false, false),
              MakeRow("/b/g1", 1, 100, false, true), MakeRow("/a/g2", 2, 60, false, false),
              MakeRow("/b/g2", 2, 60, true, true), MakeRow("/c/g2", 2, 60, false, true)});
  return list;
}

// Reduces a list to its paths, so a whole ordering can be compared in one assertion.
std::vector<std::string> Paths(const ResultList& list) {
  std::vector<std::string> paths;
  for (const ResultRow& row : list.rows()) paths.push_back(row.fullPath);
  return paths;
}

TEST(GroupOrder, SpaceToFreeCountsTheUnresolvedRowsButOne) {
  const ResultList list = ThreeGroups();
  // The range is half-open, [begin, end): rows 0 to 3 are three 10-byte files, one is kept, so 2 ×
  // 10 = 20.
  EXPECT_EQ(SpaceToFree(list, 0, 3), 20);
  EXPECT_EQ(SpaceToFree(list, 3, 5), 100);
  // Rows 5 to 8 are three 60-byte files, but /b/g2 is resolved, so two unresolved rows free one
  // copy: 60.
  EXPECT_EQ(SpaceToFree(list, 5, 8), 60);
  EXPECT_EQ(SpaceToFree(list, 5, 7), 0) << "one unresolved row frees nothing";
}

TEST(GroupOrder, WholeGroupsMoveAndTheRowsInsideKeepTheirOrderAndMarks) {
  struct Case {
    const char* name;
    GroupOrder order;
    std::vector<std::string> expected;
  };
  // Largest first ranks groups by space freed (100, 60, 20), and FileSize descending ranks them by
  // file size (100, 60, 10). Here both give the same order.
  const std::vector<Case> cases{
      {"largest first", kLargestGroupsFirst,
       {"/a/g1", "/b/g1", "/a/g2", "/b/g2", "/c/g2", "/a/g0", "/b/g0", "/c/g0"}},
      {"size, largest first", {GroupOrderKey::FileSize, true},
       {"/a/g1", "/b/g1", "/a/g2", "/b/g2", "/c/g2", "/a/g0", "/b/g0", "/c/g0"}},
      {"number, descending", {GroupOrderKey::Number, true},
       {"/a/g2", "/b/g2", "/c/g2", "/a/g1", "/b/g1", "/a/g0", "/b/g0", "/c/g0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResultList list = ThreeGroups();
    EXPECT_TRUE(OrderGroups(list, c.order));
    EXPECT_EQ(Paths(list), c.expected);
    for (const ResultRow& row : list.rows()) {
      // Marks travel with their rows: only /a/ rows stay unchecked and only /b/g2 stays resolved,
      // whatever the group order.
      EXPECT_EQ(row.checked, row.fullPath.rfind("/a/", 0) != 0) << row.fullPath;
      EXPECT_EQ(row.managed, row.fullPath == "/b/g2") << row.fullPath;
    }
    // Back to the build's order.
    EXPECT_TRUE(OrderGroups(list, {}));
    // A default GroupOrder brings back the build's order, by number ascending.
    EXPECT_EQ(Paths(list), Paths(ThreeGroups()));
  }
}

TEST(GroupOrder, GroupsArePaintedByAlternationAndTheFocusFollowsItsFile) {
  ResultList list = ThreeGroups();
  // Row 4 is /b/g1 in the build's order. Largest first puts group 1 on top, so that file moves to
  // index 1.
  list.SetFocused(4);  // /b/g1
  ASSERT_TRUE(OrderGroups(list, kLargestGroupsFirst));
  EXPECT_EQ(list.focused(), 1u);
  // Colours follow the new order, not the build's: group 1 white, group 2 light blue, group 0
  // white again.
  const std::vector<RowColor> expected{kWhite,     kWhite,     kLightBlue, kLightBlue,
                                       kLightBlue, kWhite,     kWhite,     kWhite};
  for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list.at(i).background, expected[i]) << i;
}

TEST(GroupOrder, EqualKeysKeepTheGroupNumbersOrderAndAnOrderedListIsLeftAlone) {
  ResultList list;
  list.Reset({MakeRow("/a/0", 0, 5, false, false), MakeRow("/b/0", 0, 5, false, true),
              MakeRow("/a/1", 1, 5, false, false), MakeRow("/b/1", 1, 5, false, true)});
  // Both groups free 5 bytes, so the tie keeps number order. OrderGroups returns false when no row
  // moves, and also for an empty list.
  EXPECT_FALSE(OrderGroups(list, kLargestGroupsFirst));
  EXPECT_FALSE(OrderGroups(list, {}));
  ResultList empty;
  EXPECT_FALSE(OrderGroups(empty, kLargestGroupsFirst));
}

TEST(GroupOrder, HeaderClicksSortGroupAndSizeAndTurnTheOrderRound) {
  // A default order is already by number ascending, so a click on Group turns it round to
  // descending.
  const GroupOrder start{};
  EXPECT_EQ(OrderForHeaderClick(ResultColumn::Group, start),
            (GroupOrder{GroupOrderKey::Number, true})) << "already by number: turned round";
  EXPECT_EQ(OrderForHeaderClick(ResultColumn::Size, start),
            (GroupOrder{GroupOrderKey::FileSize, true}));
  // A second click on Size flips the direction from descending to ascending.
  EXPECT_EQ(OrderForHeaderClick(ResultColumn::Size, {GroupOrderKey::FileSize, true}),
            (GroupOrder{GroupOrderKey::FileSize, false}));
  EXPECT_EQ(OrderForHeaderClick(ResultColumn::Group, kLargestGroupsFirst),
            (GroupOrder{GroupOrderKey::Number, false}));
  // Columns other than Group and Size give no order at all.
  for (ResultColumn other : {ResultColumn::Check, ResultColumn::FileName, ResultColumn::Path}) {
    EXPECT_FALSE(OrderForHeaderClick(other, start).has_value());
  }
}

}  // namespace
}  // namespace veltrix::results
