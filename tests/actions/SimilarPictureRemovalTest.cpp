// Removing similar pictures: a file goes only while its group's reference
// picture stays, unchanged, with at least as many pixels; the reference never
// goes, whatever the answer about last copies; undo brings the files back.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "actions/Executor.h"
#include "actions/Journal.h"
#include "actions/RemovalCheck.h"
#include "actions/StepResult.h"
#include "platform/posix/PosixFileOperations.h"
#include "platform/posix/PosixTrash.h"
#include "platform/posix/ScannedFileAccess.h"
#include "support/ScopedEnv.h"
#include "support/TempTree.h"

namespace veltrix::actions {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// Answers RemoveAll whenever asked about last copies and counts how often it is asked, so tests
// can show the reference is guarded without any question. For each step it records "done" or the
// result's reason text, plus the keeper path.
class Answering final : public ExecutionObserver {
 public:
  bool KeepGoing() override { return true; }
  LastCopyAnswer ConfirmLastCopies(const LastCopyFindings&) override {
    ++questions;
    return LastCopyAnswer::RemoveAll;
  }
  void OnStepBegin(std::size_t, std::size_t, const PlannedFile&) override {}
  void OnStep(const StepResult& result, const PlannedFile&) override {
    reasons.push_back(result.outcome == StepOutcome::Done ? "done" : result.reason);
    keepers.push_back(result.keeper);
  }
  int questions = 0;
  std::vector<std::string> reasons;
  std::vector<std::string> keepers;
};

class SimilarPictureRemovalTest : public ::testing::Test {
 protected:
  // The content is the name plus " pixels", so no two pictures match byte for byte. The current
  // stamp is recorded, and the member is marked as a similar picture with the given pixel count,
  // from which the plan picks the reference.
  ResolveFile Picture(const std::string& name, std::int64_t pixels) {
    const std::string path = tree.write(name, name + " pixels");
    return {path, platform::RecordNow(path).value(), scan::GroupMatch::SimilarPicture, pixels};
  }

  // Trash is the method, which UndoRun later reverses, and similarPictures makes the plan choose a
  // reference per group.
  std::vector<GroupPlan> Plan(const std::vector<ResolveGroup>& groups) {
    request.method = ResolveMethod::Trash;
    request.similarPictures = true;
    return PlanResolution(groups, request);
  }

  // Every run journals into the tree's data folder, which the undo in the first test reads back.
  RunSummary Run(std::vector<GroupPlan>& plan) {
    ExecuteOptions options;
    options.lastCopies = LastCopyAnswer::RemoveAll;  // as if asked to take everything: still never the reference
    return ExecutePlan(plan, request, options, {files, trash, &journal}, observer);
  }

  testing::TempTree tree;
  // XDG_DATA_HOME points inside the temporary tree for the fixture's lifetime.
  testing::ScopedEnv xdg{"XDG_DATA_HOME", tree.path("xdg")};
  platform::PosixFileOperations files;
  platform::PosixTrash trash;
  Journal journal{tree.mkdir("data") + "/"};
  Answering observer;
  ResolveRequest request;
};

TEST_F(SimilarPictureRemovalTest, TheLargestPictureStaysAndTheOthersLeaveForIt) {
  // The pixel counts are 120000, 1080000 and 480000, so large.png at index 1 has the most and
  // becomes the reference; it stays and the other two leave for it.
  std::vector<GroupPlan> plan = Plan({{Picture("small.jpg", 400 * 300), Picture("large.png", 1200 * 900),
                                       Picture("middle.jpg", 800 * 600)}});
  ASSERT_EQ(plan.size(), 1u);
  ASSERT_TRUE(plan[0].reference);
  EXPECT_EQ(*plan[0].reference, 1u);
  EXPECT_TRUE(plan[0].files[1].stays);
  const RunSummary summary = Run(plan);
  EXPECT_EQ(summary.done, 2u);
  // No question reaches the observer even though the options say RemoveAll, and both steps name
  // large.png as their keeper.
  EXPECT_EQ(observer.questions, 0);
  EXPECT_THAT(observer.keepers, ElementsAre(tree.path("large.png"), tree.path("large.png")));
  EXPECT_TRUE(fs::exists(tree.path("large.png")));
  EXPECT_FALSE(fs::exists(tree.path("small.jpg")));

  // Undo puts them back.
  const std::optional<JournalContents> contents = journal.Read();
  ASSERT_TRUE(contents);
  Answering undoObserver;
  // UndoRun takes the journal contents and the run id from the summary, and restores both removed
  // files.
  const RunSummary undone = UndoRun(*contents, summary.run, {files, trash, &journal}, undoObserver, "test");
  EXPECT_EQ(undone.done, 2u);
  EXPECT_TRUE(fs::exists(tree.path("small.jpg")));
  EXPECT_TRUE(fs::exists(tree.path("middle.jpg")));
}

TEST_F(SimilarPictureRemovalTest, WhenEveryMemberIsSelectedTheReferenceStaysWhateverTheAnswer) {
  std::vector<GroupPlan> plan = Plan({{Picture("a.jpg", 100 * 100), Picture("b.jpg", 200 * 200)}});
  for (PlannedFile& file : plan[0].files) file.stays = false;  // the window's Select All
  // The run answers RemoveAll, yet b.jpg, the larger and so the reference, still stays, and no
  // question is asked.
  Run(plan);
  EXPECT_EQ(observer.questions, 0);
  EXPECT_TRUE(fs::exists(tree.path("b.jpg")));
  EXPECT_FALSE(fs::exists(tree.path("a.jpg")));
  // The reference is looked at first and stays; then the other leaves for it.
  EXPECT_THAT(observer.reasons, ElementsAre("the last remaining copy", "done"));
}

TEST_F(SimilarPictureRemovalTest, NothingLeavesForAReferenceChangedSinceTheScan) {
  // b.jpg (40000 pixels) is the reference. Appending to it after the plan changes its stamp, so
  // a.jpg has no unchanged reference to leave for.
  std::vector<GroupPlan> plan = Plan({{Picture("a.jpg", 100 * 100), Picture("b.jpg", 200 * 200)}});
  {
    std::ofstream edit(tree.path("b.jpg"), std::ios::app);
    edit << "edited";
  }
  Run(plan);
  EXPECT_TRUE(fs::exists(tree.path("a.jpg")));
  // There is a single step: the reference was not selected here, so only a.jpg is acted on, and it
  // stays as the last copy.
  EXPECT_THAT(observer.reasons, ElementsAre("the last remaining copy"));
}

// Calls RemovalChecker directly. In each member, the second field marks that it goes, the fourth
// marks the reference and the fifth is its pixel count.
TEST(SimilarPictureCheckTest, TheReferenceMustStayUnchangedWithAtLeastAsManyPixels) {
  testing::TempTree tree;
  platform::PosixFileOperations files;
  const std::string a = tree.write("a.jpg", "a");
  const std::string b = tree.write("b.jpg", "b");
  const platform::ScannedFile fa{a, platform::RecordNow(a).value()};
  const platform::ScannedFile fb{b, platform::RecordNow(b).value()};
  RemovalChecker checker(files, [] { return true; });
  struct Case {
    const char* name;
    std::int64_t referencePixels;
    bool referenceGoes;
    std::optional<StayReason> stay;
  };
  // The pixel bound is inclusive: 200 against 200 passes, while 199 gives KeptPictureSmaller. A
  // reference that is going itself leaves a.jpg as the last copy.
  const Case cases[] = {
      {"larger reference", 400, false, std::nullopt},
      {"as large", 200, false, std::nullopt},
      {"smaller reference", 199, false, StayReason::KeptPictureSmaller},
      {"reference goes too", 400, true, StayReason::LastCopy},
  };
  for (const Case& c : cases) {
    // Member 0 is a.jpg, going, with 200 pixels; member 1 is b.jpg as the reference, with its
    // going flag and pixels taken from the case.
    const std::vector<GroupMember> group = {{fa, true, false, false, 200}, {fb, c.referenceGoes, false, true, c.referencePixels}};
    const RemovalVerdict verdict = checker.Check(group, 0, scan::GroupMatch::SimilarPicture);
    EXPECT_EQ(verdict.stay, c.stay) << c.name;
    if (!c.stay) {
      // On success the verdict names member 1, the reference, as the keeper.
      EXPECT_EQ(verdict.keeper, std::optional<std::size_t>(1)) << c.name;
    }
  }
  // The reference itself is never taken.
  const std::vector<GroupMember> group = {{fa, true, false, true, 200}, {fb, false, false, false, 100}};
  EXPECT_EQ(checker.Check(group, 0, scan::GroupMatch::SimilarPicture).stay, StayReason::LastCopy);
  EXPECT_EQ(StayText(StayReason::KeptPictureSmaller), "the kept picture is smaller");
}

}  // namespace
}  // namespace veltrix::actions
