/*
 * Tests the keep rules that decide, within one duplicate group, which unresolved rows to keep and
 * which to check. MarkGroup is driven by a table of KeepCase values, each naming a rule, the
 * group's candidates and the expected marks; std::nullopt means the rule found nothing to keep.
 * IsUnderFolder and ParseKeepRule are tested on their own. SelectDuplicatesKeeping runs over a
 * whole list with a FixedTimes source that counts how often times are read.
 * RecordedModificationTimes is checked against a real symbolic link.
 */
#include "results/KeepRules.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "results/KeepSelection.h"
#include "results/ResultsTestSupport.h"
#include "support/TempTree.h"

namespace veltrix::results {
namespace {

using testing::MakeRow;
using testing::Step3Fixture;

// One-letter marks keep the expected vectors in the table short: K kept, C checked, L left alone
// because the row is resolved.
constexpr KeepMark K = KeepMark::Keep;
constexpr KeepMark C = KeepMark::Check;
constexpr KeepMark L = KeepMark::Leave;

struct KeepCase {
  std::string name;
  KeepRequest request;
  std::vector<KeepCandidate> group;
  // An empty optional means the rule could make no choice for the group.
  std::optional<std::vector<KeepMark>> marks;
};

// Lets gtest print a failing parameter by its case name.
void PrintTo(const KeepCase& c, std::ostream* out) { *out << c.name; }

class MarkGroupCases : public ::testing::TestWithParam<KeepCase> {};

TEST_P(MarkGroupCases, KeepsWhatTheRuleSays) {
  const KeepCase& c = GetParam();
  EXPECT_EQ(MarkGroup(c.group, c.request), c.marks);
}

// Requests for rules that need no folders; only InFolders fills the second member.
const KeepRequest kNewest{KeepRule::Newest, {}};
const KeepRequest kOldest{KeepRule::Oldest, {}};
const KeepRequest kShortest{KeepRule::ShortestPath, {}};
const KeepRequest kLongest{KeepRule::LongestPath, {}};
const KeepRequest kFirst{KeepRule::First, {}};

// Each candidate is a path, a resolved flag and a modification time. Picture cases add a pixel
// count and a file size, in that order: in the first picture case 400 pixels win although 900 is
// the largest last number. In the tie-break case the two candidates are equal, so /a/x wins by
// byte order even though it comes second in the list.
INSTANTIATE_TEST_SUITE_P(
    KeepRules, MarkGroupCases,
    ::testing::Values(
        KeepCase{"newest keeps the latest time", kNewest,
                 {{"/a/x", false, 10}, {"/b/x", false, 30}, {"/c/x", false, 20}},
                 std::vector{C, K, C}},
        KeepCase{"oldest keeps the earliest time", kOldest,
                 {{"/a/x", false, 10}, {"/b/x", false, 30}, {"/c/x", false, 5}},
                 std::vector{C, C, K}},
        KeepCase{"a tie falls to the first in list order", kNewest,
                 {{"/a/x", false, 30}, {"/b/x", false, 30}}, std::vector{K, C}},
        KeepCase{"a row without a time is never kept by time", kOldest,
                 {{"/a/x", false, std::nullopt}, {"/b/x", false, 30}}, std::vector{C, K}},
        KeepCase{"no time at all is no choice", kNewest,
                 {{"/a/x", false, std::nullopt}, {"/b/x", false, std::nullopt}}, std::nullopt},
        KeepCase{"a resolved row is neither kept nor checked", kNewest,
                 {{"/a/x", true, 99}, {"/b/x", false, 10}, {"/c/x", false, 20}},
                 std::vector{L, C, K}},
        KeepCase{"a group of resolved rows is left alone", kNewest,
                 {{"/a/x", true, 1}, {"/b/x", true, 2}}, std::vector{L, L}},
        KeepCase{"shortest path counts characters, not bytes", kShortest,
                 {{"/Fotos/\xc3\xa9\xc3\xa9\xc3\xa9", false, 0}, {"/Fotos/abcd", false, 0}},
                 std::vector{K, C}},
        KeepCase{"shortest path, hidden folder loses", kShortest,
                 {{"/home/u/.hiddendir/notes.txt", false, 0}, {"/home/u/notes.txt", false, 0}},
                 std::vector{C, K}},
        KeepCase{"longest path", kLongest,
                 {{"/a/x", false, 0}, {"/a/b/x", false, 0}, {"/a/c/x", false, 0}},
                 std::vector{C, K, C}},
        KeepCase{"first keeps the first unresolved row", kFirst,
                 {{"/a/x", true, 0}, {"/b/x", false, 0}, {"/c/x", false, 0}},
                 std::vector{L, K, C}},
        KeepCase{"files in folder keeps every file under it", {KeepRule::InFolders, {"/p/Photos"}},
                 {{"/p/Backup/x", false, 0}, {"/p/Photos/x", false, 0}, {"/p/Photos/2020/x", false, 0}},
                 std::vector{C, K, K}},
        KeepCase{"a folder is matched by components, not text", {KeepRule::InFolders, {"/p/Photos"}},
                 {{"/p/PhotosOld/x", false, 0}, {"/p/Photos/x", false, 0}}, std::vector{C, K}},
        KeepCase{"no file under the folder is no choice", {KeepRule::InFolders, {"/p/Photos/"}},
                 {{"/p/PhotosOld/x", false, 0}, {"/p/Backup/x", false, 0}}, std::nullopt},
        KeepCase{"several folders", {KeepRule::InFolders, {"/q", "/p/Backup"}},
                 {{"/p/Backup/x", false, 0}, {"/p/Photos/x", false, 0}, {"/q/x", false, 0}},
                 std::vector{K, C, K}},
        KeepCase{"the largest picture has the most pixels", {KeepRule::LargestPicture, {}},
                 {{"/a/x", false, 0, 100, 900}, {"/b/x", false, 0, 400, 10}, {"/c/x", false, 0, 200, 50}},
                 std::vector{C, K, C}},
        KeepCase{"between as many pixels, the larger file", {KeepRule::LargestPicture, {}},
                 {{"/a/x", false, 0, 400, 10}, {"/b/x", false, 0, 400, 30}}, std::vector{C, K}},
        KeepCase{"then the first path in byte order, not list order", {KeepRule::LargestPicture, {}},
                 {{"/b/x", false, 0, 400, 10}, {"/a/x", false, 0, 400, 10}}, std::vector{C, K}},
        KeepCase{"a resolved picture is not kept", {KeepRule::LargestPicture, {}},
                 {{"/a/x", true, 0, 900, 10}, {"/b/x", false, 0, 400, 10}, {"/c/x", false, 0, 100, 10}},
                 std::vector{L, K, C}},
        KeepCase{"no size in pixels is no choice", {KeepRule::LargestPicture, {}},
                 {{"/a/x", false, 0}, {"/b/x", false, 0}}, std::nullopt}));

// A folder matches only at component boundaries. /a/bc is not under /a/b, a trailing slash on the
// folder changes nothing, and a folder is not under itself. The root holds everything; an empty
// folder holds nothing.
TEST(KeepRules, IsUnderFolderComparesWholeComponents) {
  EXPECT_TRUE(IsUnderFolder("/a/b/x", "/a/b"));
  EXPECT_TRUE(IsUnderFolder("/a/b/x", "/a/b/"));
  EXPECT_TRUE(IsUnderFolder("/a/b/c/x", "/a"));
  EXPECT_FALSE(IsUnderFolder("/a/bc/x", "/a/b"));
  EXPECT_FALSE(IsUnderFolder("/a/b", "/a/b"));
  EXPECT_TRUE(IsUnderFolder("/x", "/"));
  EXPECT_FALSE(IsUnderFolder("/x", ""));
}

// Names are matched exactly as written, so a capitalised name is rejected.
TEST(KeepRules, ParsesTheCommandLineNames) {
  EXPECT_EQ(ParseKeepRule("shortest-path"), KeepRule::ShortestPath);
  EXPECT_EQ(ParseKeepRule("longest-path"), KeepRule::LongestPath);
  EXPECT_EQ(ParseKeepRule("first"), KeepRule::First);
  EXPECT_EQ(ParseKeepRule("Newest"), std::nullopt);
}

// A time source keyed by full path that counts every lookup, so tests can tell whether, and for
// how many rows, times were read. A path missing from the map has no time.
class FixedTimes final : public ModificationTimes {
 public:
  std::optional<std::int64_t> ModifiedNs(const ResultRow& row) override {
    ++asked;
    const auto found = times.find(row.fullPath);
    if (found == times.end()) return std::nullopt;
    return found->second;
  }
  std::map<std::string, std::int64_t> times;
  int asked = 0;
};

std::vector<bool> CheckedOf(const ResultList& list) {
  std::vector<bool> checked;
  for (const ResultRow& row : list.rows()) checked.push_back(row.checked);
  return checked;
}

TEST(SelectDuplicatesKeeping, ChecksEachGroupAndLeavesAGroupWithoutChoiceUnchecked) {
  Step3Fixture f;
  // Group 0 keeps its Photos file and checks the Backup copy. Group 1 has no Photos file, so both
  // of its rows, though they start checked, end unchecked. In group 2 the Photos file /p/Photos/c
  // is resolved and ends unchecked, /p/Photos/c2 is kept, and /p/Backup/c is checked.
  f.list.Reset({MakeRow("/p/Backup/a", 0, 10, false, true), MakeRow("/p/Photos/a", 0, 10, false, false),
                MakeRow("/p/Backup/b", 1, 10, false, true), MakeRow("/p/Other/b", 1, 10, false, true),
                MakeRow("/p/Photos/c", 2, 10, true, true), MakeRow("/p/Backup/c", 2, 10, false, false),
                MakeRow("/p/Photos/c2", 2, 10, false, false)});
  FixedTimes times;
  SelectDuplicatesKeeping(f.context, {KeepRule::InFolders, {"/p/Photos"}}, times);
  EXPECT_EQ(CheckedOf(f.list), (std::vector<bool>{true, false, false, false, false, true, false}));
  // The folder rule needs no times, so none are read.
  EXPECT_EQ(times.asked, 0);
  EXPECT_FALSE(f.surface.texts.empty());
}

TEST(SelectDuplicatesKeeping, NewestAsksTheTimesOfUnresolvedRowsOnly) {
  Step3Fixture f;
  f.list.Reset({MakeRow("/a", 0, 10, true, false), MakeRow("/b", 0, 10, false, false),
                MakeRow("/c", 0, 10, false, false)});
  FixedTimes times;
  // /a has the latest time but is resolved. Of /b (10) and /c (20), /c is kept and /b checked, and
  // only these two rows are asked for a time.
  times.times = {{"/a", 50}, {"/b", 10}, {"/c", 20}};
  SelectDuplicatesKeeping(f.context, {KeepRule::Newest, {}}, times);
  EXPECT_EQ(CheckedOf(f.list), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(times.asked, 2);
}

TEST(SelectDuplicatesKeeping, LstatReadsTheLinkItself) {
  veltrix::testing::TempTree tree;
  const std::string file = tree.write("file.txt", "x");
  const std::string link = tree.path("link");
  ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
  // UTIME_OMIT in the first slot leaves the access time as it is. The second slot sets the
  // modification time to 1000 s and 5 ns, on the link itself because of AT_SYMLINK_NOFOLLOW.
  struct timespec times[2] = {{0, UTIME_OMIT}, {1000, 5}};
  ASSERT_EQ(::utimensat(AT_FDCWD, link.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
  RecordedModificationTimes lstat;
  // The result is in nanoseconds: 1000 × 1,000,000,000 + 5.
  EXPECT_EQ(lstat.ModifiedNs(MakeRow(link, 0, 1, false, false)), 1000'000'000'005);
  // The target keeps its own time, which shows the link is read without being followed.
  EXPECT_NE(lstat.ModifiedNs(MakeRow(file, 0, 1, false, false)), 1000'000'000'005);
  // A missing file gives no time rather than failing.
  EXPECT_EQ(lstat.ModifiedNs(MakeRow(tree.path("gone"), 0, 1, false, false)), std::nullopt);
}

}  // namespace
}  // namespace veltrix::results
