// The command line's plan and executor: a file edited between the look and
// the act keeps its edit.

#include "actions/ResolvePlan.h"

#include "actions/Executor.h"
#include <gtest/gtest.h>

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

}  // namespace
