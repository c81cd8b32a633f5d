// The one executor on real files: the question about last copies, files
// that only looked the same, two names of one file, write protection, the
// journal written ahead of each act, and undo of each method.

#include "actions/Executor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "actions/Journal.h"
#include "platform/posix/PosixFileOperations.h"
#include "platform/posix/PosixTrash.h"
#include "platform/posix/ScannedFileAccess.h"
#include "support/ScopedEnv.h"
#include "support/TempTree.h"

namespace veltrix::actions {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using testing::readFile;

/// Records every call; answers the question with `answer`.
class RecordingObserver final : public ExecutionObserver {
 public:
  // A negative stopAfter never stops; otherwise the run stops once that many step results are
  // recorded, e.g. stopAfter 2 ends it after the second result.
  bool KeepGoing() override { return stopAfter < 0 || static_cast<long>(results.size()) < stopAfter; }
  // Keeps every set of findings so a test can count the questions and their totals, then returns
  // the scripted answer.
  LastCopyAnswer ConfirmLastCopies(const LastCopyFindings& findings) override {
    questions.push_back(findings);
    return answer;
  }
  void OnStepBegin(std::size_t, std::size_t, const PlannedFile&) override { ++begun; }
  void OnStep(const StepResult& result, const PlannedFile&) override { results.push_back(result); }

  // One entry per recorded step in order: "done" for a finished step, otherwise the step's reason
  // text.
  std::vector<std::string> Reasons() const {
    std::vector<std::string> reasons;
    for (const StepResult& r : results) reasons.push_back(r.outcome == StepOutcome::Done ? "done" : r.reason);
    return reasons;
  }

  LastCopyAnswer answer = LastCopyAnswer::KeepOneOfEach;
  long stopAfter = -1;
  std::vector<LastCopyFindings> questions;
  std::size_t begun = 0;
  std::vector<StepResult> results;
};

class ExecutorTest : public ::testing::Test {
 protected:
  // Pairs the path with a record of the file as it is now; the file must exist so the record has a
  // value.
  ResolveFile File(const std::string& path) { return {path, platform::RecordNow(path).value()}; }

  /// Every file of every group goes, as the window's Select All asks.
  static std::vector<GroupPlan> EveryFileGoes(const std::vector<ResolveGroup>& groups) {
    // Nothing stays until a test sets stays on a file, so without that every group is wholly
    // selected.
    std::vector<GroupPlan> plan;
    for (const ResolveGroup& group : groups) {
      GroupPlan planned;
      for (const ResolveFile& file : group) planned.files.push_back({file, false, std::nullopt, {}, std::nullopt});
      plan.push_back(std::move(planned));
    }
    return plan;
  }

  // moveTo always points into the temporary tree, so Move runs never leave it; the run uses real
  // file operations, the real trash and this fixture's journal.
  RunSummary Run(std::vector<GroupPlan>& plan, ResolveMethod method, ExecuteOptions options = {}) {
    ResolveRequest request;
    request.method = method;
    request.moveTo = tree.path("moved/");
    return ExecutePlan(plan, request, options, {files, trash, &journal}, observer);
  }
  // Reads the journal back from disk and undoes one run with its own observer, keeping that
  // observer's results in undoResults for the test.
  RunSummary Undo(const std::string& run) {
    const std::optional<JournalContents> contents = journal.Read();
    EXPECT_TRUE(contents);
    RecordingObserver undoObserver;
    RunSummary summary = UndoRun(*contents, run, {files, trash, &journal}, undoObserver, "test");
    undoResults = undoObserver.results;
    return summary;
  }

  testing::TempTree tree;
  // Pointing XDG_DATA_HOME into the tree makes the trash live under tree/xdg, which the last test
  // counts.
  testing::ScopedEnv xdg{"XDG_DATA_HOME", tree.path("xdg")};
  platform::PosixFileOperations files;
  platform::PosixTrash trash;
  // The journal's folder is passed with its trailing slash.
  Journal journal{tree.mkdir("data") + "/"};
  RecordingObserver observer;
  std::vector<StepResult> undoResults;
};

struct LastCopyCase {
  const char* name;
  LastCopyAnswer answer;
  std::size_t filesLeft;  // of the five
  std::size_t done;
};

class LastCopyAnswers : public ExecutorTest, public ::testing::WithParamInterface<LastCopyCase> {};

// Two groups of 2 and 3 files, all selected, must produce one question covering both groups.
TEST_P(LastCopyAnswers, OneQuestionForTheGroupsWhoseEveryCopyIsSelected) {
  const LastCopyCase& c = GetParam();
  std::vector<ResolveGroup> groups{{File(tree.write("a/1", "one")), File(tree.write("b/1", "one"))},
                                   {File(tree.write("a/2", "two!")), File(tree.write("b/2", "two!")),
                                    File(tree.write("c/2", "two!"))}};
  std::vector<GroupPlan> plan = EveryFileGoes(groups);
  observer.answer = c.answer;
  const RunSummary summary = Run(plan, ResolveMethod::Delete);

  ASSERT_EQ(observer.questions.size(), 1u);
  EXPECT_EQ(observer.questions[0].groups, 2u) << "groups are counted, not files";
  EXPECT_EQ(observer.questions[0].files, 5u);
  std::size_t left = 0;
  // Counts the survivors among the five files.
  for (const char* name : {"a/1", "b/1", "a/2", "b/2", "c/2"}) left += fs::exists(tree.path(name)) ? 1 : 0;
  EXPECT_EQ(left, c.filesLeft);
  EXPECT_EQ(summary.done, c.done);
  // Only the Cancel answer marks the summary cancelled, with nothing done: 5 files left, 0 done.
  EXPECT_EQ(summary.cancelled, c.answer == LastCopyAnswer::Cancel);
  if (c.answer == LastCopyAnswer::KeepOneOfEach) {
    // Each group's first file stays, and the others keep it.
    EXPECT_TRUE(fs::exists(tree.path("a/1")));
    EXPECT_TRUE(fs::exists(tree.path("a/2")));
    EXPECT_EQ(observer.results[1].keeper, tree.path("a/1"));
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, LastCopyAnswers,
                         ::testing::Values(LastCopyCase{"KeepOneOfEach", LastCopyAnswer::KeepOneOfEach, 2, 3},
                                           LastCopyCase{"RemoveAll", LastCopyAnswer::RemoveAll, 0, 5},
                                           LastCopyCase{"Cancel", LastCopyAnswer::Cancel, 5, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExecutorTest, AFileThatOnlyLookedTheSameIsNeverRemovedNorCountedAsALastCopy) {
  // Two 65536-byte files that differ only at offset 1234.
  std::string first(1 << 16, 'x');
  std::string second = first;
  second[1234] = 'y';
  const std::string a = tree.write("a.bin", first);
  const std::string b = tree.write("b.bin", second);
  // a stays, b goes: b differs from its only keeper.
  std::vector<GroupPlan> plan = EveryFileGoes({{File(a), File(b)}});
  // a stays, so b has a keeper and is no last copy; no question may be asked.
  plan[0].files[0].stays = true;
  // The group is marked as only sampled, so the executor must compare the contents before acting.
  plan[0].match = scan::GroupMatch::Sampled;
  ExecuteOptions options;
  observer.answer = LastCopyAnswer::RemoveAll;
  Run(plan, ResolveMethod::Delete, options);
  EXPECT_TRUE(observer.questions.empty());
  EXPECT_THAT(observer.Reasons(), ElementsAre("not a duplicate: its contents differ"));

  // Both selected and Remove All: still nothing goes.
  std::vector<GroupPlan> both = EveryFileGoes({{File(a), File(b)}});
  RecordingObserver second_observer;
  second_observer.answer = LastCopyAnswer::RemoveAll;
  ResolveRequest request;
  request.method = ResolveMethod::Delete;
  ExecutePlan(both, request, options, {files, trash, &journal}, second_observer);
  EXPECT_TRUE(second_observer.questions.empty());
  EXPECT_THAT(second_observer.Reasons(),
              ElementsAre("not a duplicate: its contents differ", "not a duplicate: its contents differ"));
  // Both files keep their exact contents.
  EXPECT_EQ(readFile(a), first);
  EXPECT_EQ(readFile(b), second);
}

TEST_F(ExecutorTest, TwoNamesOfOneFileAreNotTwoCopies) {
  const std::string a = tree.write("a/f", "content");
  fs::create_directories(tree.path("c"));
  // A hard link gives the same file a second name, so a/f and c/f share one identity.
  fs::create_hard_link(a, tree.path("c/f"));
  std::vector<GroupPlan> plan = EveryFileGoes({{File(a), File(tree.path("c/f"))}});
  plan[0].files[1].stays = true;  // the other name stays: it is no keeper
  Run(plan, ResolveMethod::Delete);
  // The staying name is the same file, so a/f is treated as the last copy and left.
  EXPECT_THAT(observer.Reasons(), ElementsAre("the last remaining copy"));
  EXPECT_EQ(readFile(a), "content");
}

TEST_F(ExecutorTest, PermanentDeleteSkipsAWriteProtectedFileUnlessForced) {
  const std::string kept = tree.write("kept", "same");
  const std::string locked = tree.write("locked", "same");
  // Only the owner may read, so a permanent delete treats the file as write-protected.
  fs::permissions(locked, fs::perms::owner_read);
  std::vector<GroupPlan> plan = EveryFileGoes({{File(kept), File(locked)}});
  plan[0].files[0].stays = true;
  Run(plan, ResolveMethod::Delete);
  EXPECT_THAT(observer.Reasons(), ElementsAre("write-protected"));
  EXPECT_TRUE(fs::exists(locked));

  std::vector<GroupPlan> again = EveryFileGoes({{File(kept), File(locked)}});
  again[0].files[0].stays = true;
  ExecuteOptions force;
  force.force = true;
  // Cleared so Reasons covers only the forced run.
  observer.results.clear();
  Run(again, ResolveMethod::Delete, force);
  EXPECT_THAT(observer.Reasons(), ElementsAre("done"));
  EXPECT_FALSE(fs::exists(locked));
}

TEST_F(ExecutorTest, EveryActIsAnnouncedBeforeItHappensAndRecordedAfter) {
  std::vector<GroupPlan> plan = EveryFileGoes(
      {{File(tree.write("k1", "1")), File(tree.write("d1", "1"))}, {File(tree.write("k2", "22")), File(tree.write("d2", "22"))}});
  // The first file of each group stays as the keeper, so only d1 and d2 are acted on.
  for (GroupPlan& group : plan) group.files[0].stays = true;
  const RunSummary summary = Run(plan, ResolveMethod::Trash);
  ASSERT_EQ(summary.done, 2u);
  const JournalContents contents = journal.Read().value();
  ASSERT_EQ(contents.runs.size(), 1u);
  EXPECT_EQ(contents.runs[0].method, "trash");
  EXPECT_TRUE(contents.Unfinished().empty());
  const std::vector<ResultEntry> done = contents.DoneSteps(summary.run);
  ASSERT_EQ(done.size(), 2u);
  EXPECT_EQ(done[0].path, tree.path("d1"));
  EXPECT_EQ(done[0].keeper, tree.path("k1"));
  ASSERT_TRUE(done[0].result);
  // The result records the identity of the file as it now sits at its destination in the trash.
  EXPECT_EQ(done[0].result->id, platform::RecordNow(done[0].to)->stamp.id) << "the trashed file's identity";
  for (const auto& [key, intent] : contents.intents) {
    EXPECT_EQ(intent.token.size(), 16u);
    // Each intent carries a 16-character token and the size recorded for the file: 1 byte for d1
    // ("1"), 2 for d2 ("22").
    EXPECT_EQ(intent.stamp.size, intent.path == tree.path("d1") ? 1 : 2);
  }
}

TEST_F(ExecutorTest, AStopLeavesNoIntentWithoutAResult) {
  std::vector<ResolveGroup> groups;
  for (int k = 0; k < 6; ++k) {
    // Contents of lengths 1 to 6 keep every group distinct from the others.
    const std::string content = std::string(static_cast<std::size_t>(k + 1), 'x');
    groups.push_back({File(tree.write("k" + std::to_string(k), content)), File(tree.write("d" + std::to_string(k), content))});
  }
  std::vector<GroupPlan> plan = EveryFileGoes(groups);
  for (GroupPlan& group : plan) group.files[0].stays = true;
  // Two results are recorded before the stop, so d0 and d1 go and d2 stays.
  observer.stopAfter = 2;
  const RunSummary summary = Run(plan, ResolveMethod::Delete);
  EXPECT_TRUE(summary.stopped);
  EXPECT_EQ(summary.done, 2u);
  EXPECT_TRUE(fs::exists(tree.path("d2")));
  // Every intent written before the stop has a matching result.
  EXPECT_TRUE(journal.Read()->Unfinished().empty());
}

/// A file's bytes, mode and mtime, to compare before and after a round trip.
struct Snapshot {
  std::string bytes;
  mode_t mode = 0;
  std::int64_t mtime = 0;
  bool operator==(const Snapshot&) const = default;
};
Snapshot Take(const std::string& path) {
  // lstat reads the entry itself, not the target of a symbolic link.
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  // mtime is kept in nanoseconds: seconds times 1e9 plus the nanosecond part.
  return {readFile(path), st.st_mode, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
}

struct RoundTrip {
  const char* name;
  ResolveMethod method;
  bool byCopy;  // a move as between two file systems
};

class UndoRoundTrip : public ExecutorTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(UndoRoundTrip, EveryFileComesBackByteForByteWithItsModeAndTime) {
  const RoundTrip& c = GetParam();
  files.SetMoveByCopy(c.byCopy);
  std::vector<ResolveGroup> groups;
  std::vector<std::string> duplicates;
  for (int k = 0; k < 3; ++k) {
    const std::string content = "content " + std::to_string(k);
    const std::string dup = tree.write("t/dup/" + std::to_string(k) + ".txt", content);
    // Owner read/write plus group read, a mode other than the default, so its restoration is
    // checked.
    fs::permissions(dup, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::permissions(tree.write("t/keep/" + std::to_string(k) + ".txt", content),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    duplicates.push_back(dup);
    groups.push_back({File(tree.path("t/keep/" + std::to_string(k) + ".txt")), File(dup)});
  }
  std::vector<Snapshot> before;
  for (const std::string& dup : duplicates) before.push_back(Take(dup));
  std::vector<GroupPlan> plan = EveryFileGoes(groups);
  for (GroupPlan& group : plan) {
    group.files[0].stays = true;
    // Move places each duplicate under moved/dup/ with its own file name.
    group.files[1].moveRelative = "dup/" + fs::path(group.files[1].file.path).filename().string();
  }
  const RunSummary summary = Run(plan, c.method);
  // On failure the message shows the first step's reason.
  ASSERT_EQ(summary.done, 3u) << observer.Reasons()[0];

  const RunSummary undone = Undo(summary.run);
  EXPECT_EQ(undone.done, 3u);
  for (std::size_t k = 0; k < duplicates.size(); ++k) {
    EXPECT_EQ(Take(duplicates[k]), before[k]) << duplicates[k];
    if (c.method == ResolveMethod::Hardlink) {
      // After undoing a hard link the duplicate is a separate file from its keeper again.
      EXPECT_NE(platform::RecordNow(duplicates[k])->stamp.id, platform::RecordNow(groups[k][0].path)->stamp.id)
          << "its own copy again";
    }
  }
  // Taken back once: nothing is left to undo.
  EXPECT_EQ(LastUndoableRun(*journal.Read()), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Methods, UndoRoundTrip,
                         ::testing::Values(RoundTrip{"Trash", ResolveMethod::Trash, false},
                                           RoundTrip{"Move", ResolveMethod::Move, false},
                                           RoundTrip{"MoveAcrossFileSystems", ResolveMethod::Move, true},
                                           RoundTrip{"Hardlink", ResolveMethod::Hardlink, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExecutorTest, UndoNeverReplacesATakenNameAndSaysWhatCantBeRestored) {
  const std::string kept = tree.write("kept", "same");
  const std::string trashed = tree.write("trashed", "same");
  std::vector<GroupPlan> plan = EveryFileGoes({{File(kept), File(trashed)}});
  plan[0].files[0].stays = true;
  const RunSummary summary = Run(plan, ResolveMethod::Trash);
  ASSERT_EQ(summary.done, 1u);
  // A new file now holds the trashed file's old name; undo must not overwrite it.
  tree.write("trashed", "a new file under the old name");
  const RunSummary undone = Undo(summary.run);
  EXPECT_EQ(undone.done, 0u);
  ASSERT_EQ(undoResults.size(), 1u);
  EXPECT_EQ(undoResults[0].reason, "its name is taken");
  EXPECT_EQ(readFile(trashed), "a new file under the old name");

  const std::string deleted = tree.write("deleted", "same");
  std::vector<GroupPlan> deletion = EveryFileGoes({{File(kept), File(deleted)}});
  deletion[0].files[0].stays = true;
  const RunSummary deleteRun = Run(deletion, ResolveMethod::Delete);
  // The summary is not checked here; undoResults now holds only this undo's results.
  Undo(deleteRun.run);
  ASSERT_EQ(undoResults.size(), 1u);
  EXPECT_EQ(undoResults[0].reason, "deleted for good; nothing to restore");
}

TEST_F(ExecutorTest, FiveThousandFilesOfOneNameAllReachTheTrash) {
  constexpr int kFiles = 5000;
  std::vector<ResolveGroup> groups;
  // One keeper is shared by all 5000 groups, and every duplicate has the same file name.
  const std::string kept = tree.write("kept/copyright", "licence");
  for (int k = 0; k < kFiles; ++k) {
    groups.push_back({File(kept), File(tree.write("d" + std::to_string(k) + "/copyright", "licence"))});
  }
  std::vector<GroupPlan> plan = EveryFileGoes(groups);
  for (GroupPlan& group : plan) group.files[0].stays = true;
  const RunSummary summary = Run(plan, ResolveMethod::Trash);
  EXPECT_EQ(summary.done, static_cast<std::size_t>(kFiles));
  EXPECT_TRUE(summary.leftInPlace.empty());
  std::size_t inTrash = 0;
  // All 5000 same-named files must sit in the trash folder side by side as separate regular files.
  for (const auto& entry : fs::directory_iterator(tree.path("xdg/Trash/files"))) inTrash += entry.is_regular_file();
  EXPECT_EQ(inTrash, static_cast<std::size_t>(kFiles));
}

}  // namespace
}  // namespace veltrix::actions
