/*
 * Exercises the single-file and batch delete actions on real files in a temporary tree, through
 * the fake dialogs, trash and file operations of the ActionTest fixture. Each test scripts the
 * delete dialog's answers in dialogs.deleteAnswers, builds a Context, and calls DeleteThisFile or
 * DeleteSelectedFiles. It then checks which files still exist, each row's managed flag, the
 * information messages and the ordered fixture calls ("summary", "disable", "enable"). The "left
 * in place" report has one line per failed file, its path followed by the reason.
 */
#include "actions/DeleteFiles.h"

#include <sys/stat.h>

#include <gmock/gmock.h>

#include "ActionFixture.h"
#include "scan/ScanSettings.h"

namespace veltrix::actions {
namespace {

using actions::DeleteMethod;

constexpr const char* kFailed =
    "Unable to delete the selected file. Please make sure the file is not write protected!";

class DeleteFilesTest : public ActionTest {
 protected:
  void SetUp() override {
    a = tree.write("one/a.txt", "x");
    b = tree.write("two/a.txt", "x");
    c = tree.write("three/a.txt", "x");
    // All three rows share group 0 and the same content; only b and c are checked, so a batch acts
    // on those two while a is reached only by focusing it.
    rows.Reset({RowFor(a, 0, false), RowFor(b, 0, true), RowFor(c, 0, true)});
    rows.SetMatchAccuracy(scan::kAccuracyExact);
  }
  // Full paths returned by tree.write, used both to build rows and to check the disk.
  std::string a, b, c;
};

TEST_F(DeleteFilesTest, SingleFileWithEitherMethodResolvesTheFocusedRowEvenUnchecked) {
  struct Case {
    DeleteMethod method;
    const char* message;
    bool trashed;
  };
  for (const Case& test : {Case{DeleteMethod::Recycle, "File successfully sent to trash!", true},
                           Case{DeleteMethod::Permanent, "File successfully deleted!", false}}) {
    SCOPED_TRACE(test.message);
    // SetUp runs again for each case because the previous case already removed a; the recorded
    // fakes below are reset for the same reason.
    SetUp();
    dialogs = {};
    trash.trashed.clear();
    calls.clear();
    rows.SetFocused(0);
    // The delete dialog answers with this case's method; an empty answer list means the dialog is
    // declined.
    dialogs.deleteAnswers = {test.method};
    auto context = Context();
    DeleteThisFile(context);
    EXPECT_FALSE(Exists(a));
    // Only the Recycle case adds an entry to the fake trash.
    EXPECT_EQ(trash.trashed.size(), test.trashed ? 1u : 0u);
    // The focused row becomes managed even though it was unchecked; the checked rows are
    // untouched.
    EXPECT_EQ(Managed(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(dialogs.informations, std::vector<std::string>{test.message});
    // The single-file path reports only "summary", with no disable/enable bracket around it as the
    // batch has.
    EXPECT_EQ(calls, std::vector<std::string>{"summary"});
  }
}

TEST_F(DeleteFilesTest, VanishedFileFailsWithEitherMethodAndLeavesTheRow) {
  // The file disappears after the rows were recorded, so both methods must detect it at delete
  // time.
  std::remove(a.c_str());
  for (DeleteMethod method : {DeleteMethod::Recycle, DeleteMethod::Permanent}) {
    dialogs = {};
    rows.SetFocused(0);
    dialogs.deleteAnswers = {method};
    auto context = Context();
    DeleteThisFile(context);
    EXPECT_EQ(dialogs.informations, std::vector<std::string>{"1 file was left in place:\n\n" + a + ": no longer there"});
    EXPECT_TRUE(trash.trashed.empty());
    EXPECT_FALSE(rows.at(0).managed);
  }
}

TEST_F(DeleteFilesTest, AWriteProtectedFileIsSkippedPermanentlyButGoesToTheTrash) {
  ::chmod(a.c_str(), 0444);
  rows.Reset({RowFor(a, 0, false), RowFor(b, 0, true), RowFor(c, 0, true)});  // scanned read-only
  rows.SetFocused(0);
  // Answers are consumed in order: the first call gets Permanent, the second Recycle.
  dialogs.deleteAnswers = {DeleteMethod::Permanent, DeleteMethod::Recycle};
  auto context = Context();

  DeleteThisFile(context);
  EXPECT_TRUE(Exists(a));
  EXPECT_FALSE(rows.at(0).managed);
  EXPECT_EQ(dialogs.informations.back(), "1 file was left in place:\n\n" + a + ": write-protected");

  // The same context with the second answer, Recycle, sends the write-protected file to the trash
  // and resolves the row.
  DeleteThisFile(context);
  EXPECT_FALSE(Exists(a));
  EXPECT_TRUE(rows.at(0).managed);
}

TEST_F(DeleteFilesTest, AnsweringNoDeletesNothing) {
  rows.SetFocused(0);
  auto context = Context();
  DeleteThisFile(context);
  DeleteSelectedFiles(context);
  // No answers were scripted, so both dialogs are declined; each action still opens its own
  // dialog.
  EXPECT_EQ(dialogs.deleteDialogs, 2);
  EXPECT_TRUE(Exists(a) && Exists(b) && Exists(c));
  EXPECT_TRUE(dialogs.informations.empty());
  // The batch disables and re-enables the window around its dialog even when it is declined; the
  // single file only refreshes the summary.
  EXPECT_EQ(calls, (std::vector<std::string>{"summary", "disable", "enable", "summary"}));
}

TEST_F(DeleteFilesTest, BatchDeletesCheckedUnresolvedRowsWithOneMessageForBothMethods) {
  for (DeleteMethod method : {DeleteMethod::Recycle, DeleteMethod::Permanent}) {
    SetUp();
    dialogs = {};
    calls.clear();
    dialogs.deleteAnswers = {method};
    auto context = Context();
    DeleteSelectedFiles(context);
    EXPECT_TRUE(Exists(a));
    EXPECT_FALSE(Exists(b) || Exists(c));
    EXPECT_EQ(Managed(), (std::vector<bool>{false, true, true}));
    // The batch shows the same success text for both methods, even for Recycle.
    EXPECT_EQ(dialogs.informations, std::vector<std::string>{"File successfully deleted!"});
    EXPECT_EQ(calls, (std::vector<std::string>{"disable", "enable", "summary"}));
    // The progress maximum counts the two checked, unresolved rows, and the position ends on it.
    EXPECT_EQ(surface.maximum, 2);
    EXPECT_EQ(surface.position, 2);
    EXPECT_FALSE(surface.progressVisible);
    EXPECT_TRUE(surface.gridVisible);
    EXPECT_EQ(surface.banner, results::Banner::None);
  }
}

TEST_F(DeleteFilesTest, BatchReportsAFailureAndCountsResolvedCheckedRowsInTheMaximum) {
  rows.SetManaged(1);  // checked and resolved: not deleted, but counted for the bar
  // The fake file operations refuse to remove c, so the batch must report it and keep its row.
  files.refuseRemove.insert(c);
  const std::string d = tree.write("four/a.txt", "x");
  auto list = rows.rows();
  list.push_back(RowFor(d, 0, true));
  rows.Reset(list);
  dialogs.deleteAnswers = {DeleteMethod::Permanent};
  auto context = Context();
  DeleteSelectedFiles(context);
  EXPECT_TRUE(Exists(b) && Exists(c));
  EXPECT_FALSE(Exists(d));
  // a unchecked, b already resolved, c refused, d deleted and newly resolved.
  EXPECT_EQ(Managed(), (std::vector<bool>{false, true, false, true}));
  // Maximum 3 counts c and d plus the resolved but checked b, which is not deleted again.
  EXPECT_EQ(surface.maximum, 3);
  ASSERT_EQ(dialogs.informations.size(), 2u);
  EXPECT_EQ(dialogs.informations[0], "File successfully deleted!");
  // The success message comes first and the left-in-place list second; the reason after c's path
  // is not pinned down.
  EXPECT_THAT(dialogs.informations[1], ::testing::StartsWith("1 file was left in place:\n\n" + c + ": "));
}

TEST_F(DeleteFilesTest, BatchWhereEveryFileFailsClaimsNoSuccessAndNamesEachFile) {
  files.refuseRemove = {b, c};
  dialogs.deleteAnswers = {DeleteMethod::Permanent};
  auto context = Context();
  DeleteSelectedFiles(context);
  ASSERT_EQ(dialogs.informations.size(), 1u);
  // With every removal refused there is no success message, only one plural report naming b and c
  // on separate lines.
  EXPECT_THAT(dialogs.informations[0], ::testing::StartsWith("2 files were left in place:\n\n" + b + ": "));
  EXPECT_THAT(dialogs.informations[0], ::testing::HasSubstr("\n" + c + ": "));
  EXPECT_EQ(Managed(), (std::vector<bool>{false, false, false}));
}

TEST_F(DeleteFilesTest, BatchWithNothingSelectedAsksForASelectionAndOpensNoDialog) {
  // Marking both checked rows as resolved leaves nothing to delete.
  rows.SetManaged(1);
  rows.SetManaged(2);
  auto context = Context();
  DeleteSelectedFiles(context);
  EXPECT_EQ(dialogs.informations, std::vector<std::string>{"Please select files to be deleted!"});
  EXPECT_EQ(dialogs.deleteDialogs, 0);
  EXPECT_TRUE(calls.empty());
}

// EXPECT_GE allows extra yields beyond the counted passes over the rows.
TEST_F(DeleteFilesTest, BatchYieldsForEveryRowItCountsChecksAndActsOn) {
  dialogs.deleteAnswers = {DeleteMethod::Recycle};
  auto context = Context();
  DeleteSelectedFiles(context);
  EXPECT_GE(yielder.count, 3 + 2 + 2);  // the count, the checks, the acts
}

TEST_F(DeleteFilesTest, AFileChangedSinceTheScanIsLeftAlone) {
  // Rewriting a after its row was recorded changes the file, so neither method may touch it.
  tree.write("one/a.txt", "edited after the scan");
  rows.SetFocused(0);
  dialogs.deleteAnswers = {DeleteMethod::Permanent, DeleteMethod::Recycle};
  auto context = Context();
  DeleteThisFile(context);
  DeleteThisFile(context);
  EXPECT_EQ(testing::readFile(a), "edited after the scan");
  EXPECT_FALSE(rows.at(0).managed);
  const std::string left = "1 file was left in place:\n\n" + a + ": changed since the scan";
  // Both the Permanent and the Recycle attempt produce the identical report.
  EXPECT_EQ(dialogs.informations, (std::vector<std::string>{left, left}));
}

TEST_F(DeleteFilesTest, PermanentDeletionNeverRemovesAFolder) {
  const std::string folder = tree.mkdir("empty");
  // RemoveFile refuses a directory even with a record taken just now.
  EXPECT_FALSE(files.RemoveFile(testing::ScannedNow(folder), "0123456789abcdef").ok());
  EXPECT_TRUE(platform::FolderExists(folder));
}

}  // namespace
}  // namespace veltrix::actions
