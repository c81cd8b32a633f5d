#include "results/RowRecheck.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ResultsTestSupport.h"

namespace veltrix::results {
namespace {

using testing::ActionYielder;
using testing::MakeRow;

/// A row whose file the scan recorded, so it can be checked.
ResultRow Recorded(std::string path, int group, bool managed = false, bool checked = false) {
  ResultRow row = MakeRow(std::move(path), group, 10, managed, checked);
  row.record.rootLength = 1;
  row.record.stamp.id = {1, 1};
  return row;
}

/// Answers Gone for the named paths, Unchanged for the rest, and counts calls.
struct FakeDisk {
  std::set<std::string> gone;
  std::vector<std::string> asked;
  FileCheck Check() {
    return [this](const platform::ScannedFile& file) {
      asked.emplace_back(file.path);
      return gone.count(std::string(file.path)) ? platform::FileState::Gone
                                                 : platform::FileState::Unchanged;
    };
  }
};

std::vector<bool> Resolved(const ResultList& list) {
  std::vector<bool> states;
  for (const ResultRow& row : list.rows()) states.push_back(row.managed);
  return states;
}

TEST(RecheckRows, AFileGoneSinceTheScanIsResolvedAndSoIsTheLastOneOfItsGroup) {
  ResultList list;
  list.Reset({Recorded("/a/1", 0), Recorded("/b/1", 0, false, true),   // group of two: one goes
              Recorded("/a/2", 1), Recorded("/b/2", 1, false, true),    // three: one goes
              Recorded("/c/2", 1, false, true),
              Recorded("/a/3", 2), Recorded("/b/3", 2, false, true)});  // untouched
  FakeDisk disk;
  disk.gone = {"/a/1", "/c/2"};
  ActionYielder yielder;

  EXPECT_EQ(RecheckRows(list, disk.Check(), yielder), 3u);

  EXPECT_EQ(Resolved(list), (std::vector<bool>{true, true, false, false, true, false, false}));
  // The check marks are the user's: unchanged.
  EXPECT_FALSE(list.at(0).checked);
  EXPECT_TRUE(list.at(1).checked);
  EXPECT_GE(yielder.count, 7);
}

TEST(RecheckRows, OnlyUnresolvedRowsWithTheScansRecordAreAskedAbout) {
  ResultList list;
  ResultRow unrecorded = MakeRow("/x/1", 0, 10, false, false);
  list.Reset({Recorded("/a/1", 0, true), unrecorded, Recorded("/b/1", 0)});
  FakeDisk disk;
  disk.gone = {"/a/1", "/x/1"};
  ActionYielder yielder;
  EXPECT_EQ(RecheckRows(list, disk.Check(), yielder), 0u);
  EXPECT_EQ(disk.asked, std::vector<std::string>{"/b/1"});
}

TEST(RecheckRows, AGroupLeftWithOneFileByTheProgramsOwnActionIsResolvedToo) {
  // The program trashed /b/1 itself: /a/1 has no copy left, as a new build
  // of the same disk would show.
  ResultList list;
  list.Reset({Recorded("/a/1", 0), Recorded("/b/1", 0, true, true), Recorded("/a/2", 1),
              Recorded("/b/2", 1, false, true)});
  FakeDisk disk;
  ActionYielder yielder;
  EXPECT_EQ(RecheckRows(list, disk.Check(), yielder), 1u);
  EXPECT_EQ(Resolved(list), (std::vector<bool>{true, true, false, false}));
}

TEST(RecheckRows, RowsRemovedDuringAYieldEndTheWalkSafely) {
  ResultList list;
  list.Reset({Recorded("/a/1", 0), Recorded("/b/1", 0), Recorded("/c/1", 0)});
  FakeDisk disk;
  disk.gone = {"/c/1"};
  ActionYielder yielder;
  yielder.action = [&list](long count) {
    if (count == 2) list.RemoveIf([](const ResultRow& row) { return row.fullPath == "/c/1"; });
  };
  EXPECT_EQ(RecheckRows(list, disk.Check(), yielder), 0u);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(disk.asked, (std::vector<std::string>{"/a/1", "/b/1"}));
  EXPECT_EQ(Resolved(list), (std::vector<bool>{false, false}));
}

}  // namespace
}  // namespace veltrix::results
