// The command line's plan and executor: which files a plan keeps, skips and
// acts on for each keep-rule, --keep-in and repeated names of one file; and a
// file edited between the look and the act keeps its edit.

#include "actions/ResolvePlan.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "actions/Executor.h"

#include "platform/posix/PosixFileOperations.h"
#include "platform/posix/PosixTrash.h"
#include "platform/posix/ScannedFileAccess.h"
#include "support/TempTree.h"

namespace {

using namespace veltrix;
using veltrix::testing::readFile;
using veltrix::testing::TempTree;

struct EditCase {
  const char* name;
  std::size_t edited;  // which file is edited after the plan was made (0 is the keeper)
  std::vector<actions::StepOutcome> outcomes;  // of files 1 and 2
  std::vector<std::optional<actions::StayReason>> skips;
};

/// Collects the results; the command line's fixed answers.
class Collect final : public actions::ExecutionObserver {
 public:
  bool KeepGoing() override { return true; }
  actions::LastCopyAnswer ConfirmLastCopies(const actions::LastCopyFindings&) override {
    return actions::LastCopyAnswer::Cancel;
  }
  void OnStepBegin(std::size_t, std::size_t, const actions::PlannedFile&) override {}
  void OnStep(const actions::StepResult& r, const actions::PlannedFile&) override { results.push_back(r); }
  std::vector<actions::StepResult> results;
};

class EditedAfterThePlan : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditedAfterThePlan, TheEditIsKept) {
  const EditCase& c = GetParam();
  TempTree tree;
  actions::ResolveGroup group;
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
    const std::string path = tree.write(name, "same words");
    group.push_back({path, platform::RecordNow(path).value()});
  }
  actions::ResolveRequest request;
  request.method = actions::ResolveMethod::Delete;
  std::vector<actions::GroupPlan> plan = actions::PlanResolution({group}, request);
  ASSERT_EQ(plan.size(), 1u);
  const std::string edited = group[c.edited].path;
  tree.write(std::string(edited).substr(tree.folder().size()), "SAME words");

  platform::PosixFileOperations files;
  platform::PosixTrash trash;
  Collect collect;
  actions::ExecuteOptions options;
  options.lastCopies = actions::LastCopyAnswer::KeepOneOfEach;  // as veltrix-cli without --allow-last-copy
  const actions::RunSummary summary = actions::ExecutePlan(plan, request, options, {files, trash, nullptr}, collect);
  ASSERT_FALSE(summary.stopped);
  const std::vector<actions::StepResult>& results = collect.results;
  ASSERT_EQ(results.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(results[k].outcome, c.outcomes[k]) << k;
    EXPECT_EQ(results[k].stay, c.skips[k]) << k;
  }
  EXPECT_EQ(readFile(edited), "SAME words");
}

using actions::StayReason;
using actions::StepOutcome;
INSTANTIATE_TEST_SUITE_P(
    Resolve, EditedAfterThePlan,
    ::testing::Values(
        EditCase{"Duplicate", 1, {StepOutcome::Skipped, StepOutcome::Done}, {StayReason::ChangedSinceScan, std::nullopt}},
        // The kept file was edited: the first duplicate stays in its place and
        // is the copy the second keeps.
        EditCase{"Keeper", 0, {StepOutcome::Skipped, StepOutcome::Done}, {StayReason::LastCopy, std::nullopt}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The plan, pure: records only, no file is looked at ----

/// A file of the table's group, as a record the plan reads: its path (below
/// the search folder "/s/"), its identity and its modification time.
struct TableFile {
  const char* path;
  std::uint64_t inode;  // 0: the file was gone when its record was made
  std::int64_t mtime;
};

/// The group every case starts from, in list order: the longest path first,
/// the newest second, the oldest and shortest last.
constexpr TableFile kLong{"/s/c/long/x", 1, 200};
constexpr TableFile kNewest{"/s/bb/x", 2, 300};
constexpr TableFile kShortOld{"/s/a/x", 3, 100};

actions::ResolveFile Record(const TableFile& file) {
  actions::ResolveFile resolved{file.path, {}};
  if (file.inode != 0) {
    resolved.record.rootLength = 3;  // "/s/"
    resolved.record.root = {7, 1};
    resolved.record.stamp.id = {7, file.inode};
    resolved.record.stamp.size = 10;
    resolved.record.stamp.mtimeNs = file.mtime;
  }
  return resolved;
}

struct PlanCase {
  const char* name;
  std::vector<TableFile> group;
  results::KeepRule keep;
  std::vector<std::string> keepIn;
  /// One letter per file: K stays, A is acted on, S skipped as another name
  /// of a file already in the group, G skipped as gone. Empty: the group is
  /// left out of the plan (nothing to do).
  std::string expected;
  std::size_t keeper = 0;
};

class PlanTable : public ::testing::TestWithParam<PlanCase> {};

std::string Letters(const actions::GroupPlan& group) {
  std::string letters;
  for (const actions::PlannedFile& file : group.files) {
    if (file.skip == actions::StayReason::SameFile) {
      letters += 'S';
    } else if (file.skip == actions::StayReason::NoLongerThere) {
      letters += 'G';
    } else if (file.skip) {
      letters += '?';
    } else {
      letters += file.stays ? 'K' : 'A';
    }
  }
  return letters;
}

TEST_P(PlanTable, KeepsSkipsAndActsAsTheRulesSay) {
  const PlanCase& c = GetParam();
  for (const actions::ResolveMethod method :
       {actions::ResolveMethod::Trash, actions::ResolveMethod::Delete, actions::ResolveMethod::Move,
        actions::ResolveMethod::Hardlink, actions::ResolveMethod::Reflink}) {
    SCOPED_TRACE(std::string(actions::MethodName(method)));
    actions::ResolveRequest request;
    request.method = method;
    request.keep = c.keep;
    request.keepIn = c.keepIn;
    request.moveTo = "/target/";
    actions::ResolveGroup group;
    for (const TableFile& file : c.group) group.push_back(Record(file));
    // A group with nothing to do beside it changes nothing.
    const actions::ResolveGroup alone{Record({"/s/only", 9, 1})};
    const std::vector<actions::GroupPlan> plan = actions::PlanResolution({alone, group}, request);
    if (c.expected.empty()) {
      EXPECT_TRUE(plan.empty());
      continue;
    }
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(Letters(plan[0]), c.expected);
    EXPECT_EQ(plan[0].keeper, c.keeper);
    std::size_t steps = 0;
    for (std::size_t k = 0; k < plan[0].files.size(); ++k) {
      const actions::PlannedFile& file = plan[0].files[k];
      EXPECT_EQ(file.file.path, c.group[k].path);  // list order is kept
      const bool acted = !file.stays && !file.skip;
      // A move places the file under its path below the search folder.
      const std::string relative = acted && method == actions::ResolveMethod::Move
                                       ? std::string(c.group[k].path).substr(3)
                                       : std::string();
      EXPECT_EQ(file.moveRelative, relative) << k;
      steps += file.stays ? 0 : 1;
    }
    EXPECT_EQ(actions::CountSteps(plan), steps);
  }
}

using results::KeepRule;
const TableFile kLongAgain{"/s/d/long/x", 1, 200};    // another name of kLong
const TableFile kNewestAgain{"/s/e/x", 2, 300};       // another name of kNewest
const TableFile kGone{"/s/gone/x", 0, 0};
INSTANTIATE_TEST_SUITE_P(
    Plan, PlanTable,
    ::testing::Values(
        // Each keep-rule on its own.
        PlanCase{"First", {kLong, kNewest, kShortOld}, KeepRule::First, {}, "KAA", 0},
        PlanCase{"Newest", {kLong, kNewest, kShortOld}, KeepRule::Newest, {}, "AKA", 1},
        PlanCase{"Oldest", {kLong, kNewest, kShortOld}, KeepRule::Oldest, {}, "AAK", 2},
        PlanCase{"ShortestPath", {kLong, kNewest, kShortOld}, KeepRule::ShortestPath, {}, "AAK", 2},
        PlanCase{"LongestPath", {kLong, kNewest, kShortOld}, KeepRule::LongestPath, {}, "KAA", 0},
        // Equal times: the first in list order wins.
        PlanCase{"NewestTieIsTheFirst", {kShortOld, {"/s/f/x", 4, 100}}, KeepRule::Newest, {}, "KA", 0},
        // --keep-in wins over the keep-rule; every file under it stays.
        PlanCase{"KeepInOneFolder", {kLong, kNewest, kShortOld}, KeepRule::First, {"/s/a"}, "AAK", 2},
        PlanCase{"KeepInTwoFolders", {kLong, kNewest, kShortOld}, KeepRule::Newest, {"/s/a/", "/s/c"}, "KAK", 0},
        PlanCase{"KeepInByWholeNames", {kLong, kNewest, kShortOld}, KeepRule::Oldest, {"/s/b"}, "AAK", 2},
        // No file under --keep-in: the keep-rule decides.
        PlanCase{"KeepInNowhereFallsBack", {kLong, kNewest, kShortOld}, KeepRule::Newest, {"/elsewhere"}, "AKA", 1},
        // Every file under --keep-in: nothing to do.
        PlanCase{"KeepInEverything", {kLong, kNewest, kShortOld}, KeepRule::First, {"/s"}, "", 0},
        // A second name of a file in the group is never acted on, and never
        // counts as a copy that stays.
        PlanCase{"RepeatedName", {kLong, kLongAgain, kShortOld}, KeepRule::First, {}, "KSA", 0},
        PlanCase{"RepeatedNewest", {kLong, kNewest, kNewestAgain, kShortOld}, KeepRule::Newest, {}, "AKSA", 1},
        PlanCase{"RepeatedNameFirstIsOldest", {kNewest, kNewestAgain, kShortOld}, KeepRule::Oldest, {}, "ASK", 2},
        PlanCase{"RepeatedUnderKeepIn", {kLong, kNewest, kLongAgain}, KeepRule::First, {"/s/d"}, "KAS", 0},
        // The name under --keep-in is the second name of its file: that name
        // stays, and the file's first name is weighed like any other copy.
        PlanCase{"RepeatedSecondNameUnderKeepIn", {kLongAgain, kLong, kNewest}, KeepRule::Newest, {"/s/c"}, "ASK", 2},
        // Only names of one file: nothing to act on, the second name is told.
        PlanCase{"OneFileTwoNames", {kLong, kLongAgain}, KeepRule::First, {}, "KS", 0},
        PlanCase{"OneFileTwoNamesUnderKeepIn", {kLong, kLongAgain}, KeepRule::First, {"/s"}, "KS", 0},
        // A file gone before its record was made stays, and is told.
        PlanCase{"GoneFile", {kLong, kGone, kShortOld}, KeepRule::Newest, {}, "KGA", 0},
        PlanCase{"GoneLeavesOne", {kGone, kShortOld}, KeepRule::First, {}, "GK", 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
