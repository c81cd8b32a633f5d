// The command line's plan and executor: a file edited between the look and
// the act keeps its edit.

#include "actions/ResolvePlan.h"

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
  std::vector<std::optional<actions::ResolveSkip>> skips;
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
  std::vector<actions::StepResult> results;
  ASSERT_TRUE(actions::ExecutePlan(plan, request, {}, {files, trash, nullptr},
                                   [&](const actions::StepResult& r) { results.push_back(r); }));
  ASSERT_EQ(results.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(results[k].outcome, c.outcomes[k]) << k;
    EXPECT_EQ(results[k].skip, c.skips[k]) << k;
  }
  EXPECT_EQ(readFile(edited), "SAME words");
}

using actions::ResolveSkip;
using actions::StepOutcome;
INSTANTIATE_TEST_SUITE_P(
    Resolve, EditedAfterThePlan,
    ::testing::Values(
        EditCase{"Duplicate", 1, {StepOutcome::Skipped, StepOutcome::Done}, {ResolveSkip::ChangedSinceScan, std::nullopt}},
        EditCase{"Keeper", 0, {StepOutcome::Skipped, StepOutcome::Skipped}, {ResolveSkip::LastCopy, ResolveSkip::LastCopy}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
