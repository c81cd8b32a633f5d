/*
 * Checks the Step 3 selection commands on a ResultList built from compact row specs. ClearResolved
 * drops managed rows and any group left with one row, then recolours the groups alternately from
 * the top. SelectAll, SelectNone and SelectAllDuplicates set the checks, and the counting and
 * summing helpers read them back. Each test resets a Step3Fixture's list, runs a command through
 * the fixture's context, then inspects the rows and the status line the surface recorded.
 */
#include "results/Selection.h"

#include <gtest/gtest.h>

#include "results/ResultsTestSupport.h"

namespace veltrix::results {
namespace {

using testing::MakeRow;
using testing::Step3Fixture;

// One row to build: its path, its group number, whether it is already managed (resolved) and
// whether it starts checked.
struct RowSpec {
  std::string path;
  int group;
  bool managed;
  bool checked;
};

// What a row must look like after ClearResolved: its path, its kept check state and its recomputed
// background.
struct Remaining {
  std::string path;
  bool checked;
  RowColor background;
};

// One table-driven case: a name shown by SCOPED_TRACE, then the rows before and the rows expected
// after, in order.
struct ClearCase {
  std::string name;
  std::vector<RowSpec> before;
  std::vector<Remaining> after;
};

// Every row gets a size of 10 bytes, so each sum in these tests is ten times a row count; for
// example, four selected rows give 40.
std::vector<ResultRow> Rows(const std::vector<RowSpec>& specs) {
  std::vector<ResultRow> rows;
  for (const RowSpec& s : specs) rows.push_back(MakeRow(s.path, s.group, 10, s.managed, s.checked));
  return rows;
}

TEST(ClearResolved, RemovesResolvedRowsAndLoneSurvivorsThenRecolours) {
  // In the first case group g1 loses /g1/b, which leaves /g1/a alone, so both of its rows go. g2
  // then follows g0 directly and takes the second colour, kLightBlue.
  const std::vector<ClearCase> cases{
      {"a group of two with one deleted disappears; colours alternate again from the top",
       {{"/g0/a", 0, false, false},
        {"/g0/b", 0, false, true},
        {"/g1/a", 1, false, false},
        {"/g1/b", 1, true, true},
        {"/g2/a", 2, false, false},
        {"/g2/b", 2, false, true}},
       {{"/g0/a", false, kWhite},
        {"/g0/b", true, kWhite},
        {"/g2/a", false, kLightBlue},
        {"/g2/b", true, kLightBlue}}},
      {"a group of three with one deleted keeps the other two and their checks",
       {{"/g0/a", 0, false, false}, {"/g0/b", 0, true, true}, {"/g0/c", 0, false, true}},
       {{"/g0/a", false, kWhite}, {"/g0/c", true, kWhite}}},
      {"nothing resolved removes nothing",
       {{"/g3/a", 3, false, false}, {"/g3/b", 3, false, true}},
       {{"/g3/a", false, kWhite}, {"/g3/b", true, kWhite}}},
  };
  for (const ClearCase& c : cases) {
    SCOPED_TRACE(c.name);
    Step3Fixture f;
    f.list.Reset(Rows(c.before));
    // Every row is painted with one other value first, so the expected backgrounds can only come
    // from the recolouring, even in the case where nothing is removed.
    for (std::size_t i = 0; i < f.list.size(); ++i) f.list.SetBackground(i, 0x123456);

    ClearResolved(f.context);

    ASSERT_EQ(f.list.size(), c.after.size());
    for (std::size_t i = 0; i < c.after.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(f.list.at(i).fullPath, c.after[i].path);
      EXPECT_EQ(f.list.at(i).checked, c.after[i].checked);
      EXPECT_EQ(f.list.at(i).background, c.after[i].background);
    }
  }
}

TEST(ClearResolved, AfterTheFirstRowWasResolvedTheNextOneBecomesTheOriginal) {
  Step3Fixture f;
  f.list.Reset(Rows({{"/g0/a", 0, true, false}, {"/g0/b", 0, false, true}, {"/g0/c", 0, false, true}}));

  // Removing the managed /g0/a makes /g0/b the group's first row, and SelectAllDuplicates then
  // leaves that row unchecked even though it started checked.
  ClearResolved(f.context);
  SelectAllDuplicates(f.context);

  ASSERT_EQ(f.list.size(), 2u);
  EXPECT_EQ(f.list.at(0).fullPath, "/g0/b");
  EXPECT_FALSE(f.list.at(0).checked);
  EXPECT_TRUE(f.list.at(1).checked);
}

TEST(ClearResolved, EveryGroupDownToOneFileEmptiesTheList) {
  Step3Fixture f;
  f.list.Reset(Rows({{"/g0/a", 0, true, true},
                     {"/g0/b", 0, false, false},
                     {"/g1/a", 1, false, false},
                     {"/g1/b", 1, true, true}}));

  // Both groups fall to a single row, so the whole list empties and the status line shows zero
  // duplicates, zero bytes and 0 / 0 selected.
  ClearResolved(f.context);

  EXPECT_TRUE(f.list.empty());
  EXPECT_EQ(f.surface.status,
            "Step 3. Manage Duplicates  -  Original Files: 42;     Duplicates: 0;     "
            "Disk Space Used: 0 bytes;     Selected: 0 / 0    ( 0 bytes ) ");
}

TEST(Selection, SelectAllChecksResolvedRowsButDoesNotCountThem) {
  Step3Fixture f;
  f.list.Reset(Rows({{"/a", 0, false, false},
                     {"/b", 0, true, false},
                     {"/c", 0, false, false},
                     {"/d", 1, false, false},
                     {"/e", 1, false, false}}));

  SelectAll(f.context);

  // All five rows are checked, but /b is managed, so only four count as selected, and their 4 × 10
  // bytes make 40.
  EXPECT_EQ(CountCheckedRows(f.list, f.yielder), 5u);
  EXPECT_EQ(CountSelectedRows(f.list), 4u);
  EXPECT_EQ(SumSelectedSize(f.list, f.yielder), 40);
  EXPECT_EQ(SumUnresolvedSize(f.list, f.yielder), 40);
  EXPECT_NE(f.surface.status.find("Selected: 4 / 5"), std::string::npos);

  SelectNone(f.context);
  EXPECT_EQ(CountCheckedRows(f.list, f.yielder), 0u);
}

TEST(Selection, SelectAllDuplicatesChecksEveryRowOfAGroupWithoutUnresolvedRows) {
  Step3Fixture f;
  f.list.Reset(Rows({{"/a", 0, true, false}, {"/b", 0, true, false}, {"/c", 1, false, true}, {"/d", 1, false, false}}));

  // Group 0 holds only managed rows, so all of its rows are checked. In group 1 the first row, /c,
  // ends unchecked although it started checked, and /d is checked.
  SelectAllDuplicates(f.context);

  EXPECT_TRUE(f.list.at(0).checked);
  EXPECT_TRUE(f.list.at(1).checked);
  EXPECT_FALSE(f.list.at(2).checked);
  EXPECT_TRUE(f.list.at(3).checked);
}

TEST(Selection, CommandsOnAnEmptyListLeaveEvenTheStatusLineAlone) {
  Step3Fixture f;
  SelectAll(f.context);
  SelectNone(f.context);
  SelectAllDuplicates(f.context);
  // On an empty list the commands must not change the status even once and must never call the
  // yielder.
  EXPECT_EQ(f.surface.statusChanges, 0);
  EXPECT_EQ(f.yielder.count, 0);
}

TEST(Selection, SizesAreSummedExactlyPastFourGigabytes) {
  Step3Fixture f;
  // Each row holds 2^33 + 1 bytes, so the sum, 2^34 + 2, only comes out right if the summing is
  // exact beyond 32 bits.
  constexpr paths::ByteCount kBig = (paths::ByteCount{1} << 33) + 1;
  std::vector<ResultRow> rows{MakeRow("/a", 0, kBig, false, true), MakeRow("/b", 0, kBig, false, true)};
  f.list.Reset(std::move(rows));
  EXPECT_EQ(SumSelectedSize(f.list, f.yielder), 2 * kBig);
}

}  // namespace
}  // namespace veltrix::results
