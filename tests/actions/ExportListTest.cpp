/*
 * Exercises the duplicate-list text, percent rounding, export to the clipboard or a text file, the
 * export command's question about clearing resolved rows, and opening a row's folder. The
 * fixture's four rows form two groups, each row carrying its size text. The output of
 * DuplicateListText is the reference both exports are compared to: the clipboard gets it as is,
 * and a file gets it plus one final line end. Failures put the same error text in a dialog and the
 * status line.
 */
#include "actions/ExportList.h"

#include <sys/stat.h>
#include <unistd.h>

#include "ActionFixture.h"
#include "actions/OpenFolder.h"
#include "results/DuplicateListFormats.h"

namespace veltrix::actions {
namespace {

// Used both as the dialog text and as the status line after a failed export.
constexpr const char* kError =
    "An unexpected error has accured! Please make sure the disk is not full or write protected.";

class ExportListTest : public ActionTest {
 protected:
  void SetUp() override {
    // Two rows per group, each with its size text; the last path holds a byte above 0x7F that must
    // pass through unchanged.
    rows.Reset({RowFor("/a/x.jpg", 0, false, "1.50 KB"), RowFor("/b/x.jpg", 0, true, "1.50 KB"),
                RowFor("/a/y.txt", 1, true, "12 bytes"), RowFor("/c/y\xff.txt", 1, true, "12 bytes")});
  }
};

TEST_F(ExportListTest, TextStartsGroupZeroWithOneLineEndAndOtherGroupsWithTwo) {
  // Each header is followed by one path per line, indented four spaces; group 0 is preceded by one
  // line end and later groups by two, with none at the end.
  EXPECT_EQ(results::DuplicateListText(rows.rows(), "\r\n"),
            "\r\nDuplicate Group: 0;     File size: 1.50 KB\r\n    /a/x.jpg\r\n    /b/x.jpg"
            "\r\n\r\nDuplicate Group: 1;     File size: 12 bytes\r\n    /a/y.txt\r\n    /c/y\xff.txt");

  // Without group 0 the text opens with the two line ends of a later group.
  std::vector<results::ResultRow> withoutGroupZero(rows.rows().begin() + 2, rows.rows().end());
  EXPECT_EQ(results::DuplicateListText(withoutGroupZero, "\n"),
            "\n\nDuplicate Group: 1;     File size: 12 bytes\n    /a/y.txt\n    /c/y\xff.txt");
  // No rows give an empty string.
  EXPECT_EQ(results::DuplicateListText({}, "\n"), "");
}

// Halves go to the even neighbour (12.5 to 12, 37.5 to 38, 0.5 to 0, 1.5 to 2); others round to
// nearest, e.g. 66.67 to 67.
TEST_F(ExportListTest, PercentRoundsHalvesToEven) {
  EXPECT_EQ(ExportPercent(0, 4), 0);
  EXPECT_EQ(ExportPercent(1, 8), 12);   // 12.5
  EXPECT_EQ(ExportPercent(3, 8), 38);   // 37.5
  EXPECT_EQ(ExportPercent(2, 3), 67);   // 66.67
  EXPECT_EQ(ExportPercent(1, 200), 0);  // 0.5
  EXPECT_EQ(ExportPercent(3, 200), 2);  // 1.5
}

TEST_F(ExportListTest, ClipboardGetsTheTextWithoutAFinalLineEnd) {
  yielder.count = 0;
  auto context = Context();
  ExportDuplicateList(context, ExportMode::Clipboard, true);
  EXPECT_EQ(clipboard.text, results::DuplicateListText(rows.rows(), "\r\n"));
  EXPECT_EQ(dialogs.messages,
            std::vector<std::string>{"Duplicate files list copied to clipboard succesfully!"});
  EXPECT_TRUE(dialogs.informations.empty());
  EXPECT_EQ(surface.status, "Creating list - 100%");
  EXPECT_EQ(calls, std::vector<std::string>{"summary"});
  EXPECT_EQ(yielder.count, 8);  // twice per row with crash protection
}

TEST_F(ExportListTest, ExportCommandAsksAboutClearingFirstAndBracketsTheRun) {
  // The first run answers yes to clearing, the second no.
  dialogs.yesNoAnswers = {true, false};
  auto context = Context();
  ExportCommand(context, ExportMode::Clipboard, false);
  EXPECT_EQ(dialogs.questions.front(), "Clear Resolved Duplicates from the list before proceed?");
  // Clearing happens before the disable/enable bracket that wraps the export.
  EXPECT_EQ(calls, (std::vector<std::string>{"clear", "disable", "summary", "enable"}));
  EXPECT_EQ(yielder.count, 0);

  calls.clear();
  ExportCommand(context, ExportMode::Clipboard, false);
  EXPECT_EQ(calls, (std::vector<std::string>{"disable", "summary", "enable"}));
}

TEST_F(ExportListTest, FileGetsTheTextWithAFinalLineEndAndReplacesTheChosenFile) {
  const std::string path = tree.write("out/list.txt", "old content that is longer");
  dialogs.saveAnswers = {path};
  auto context = Context();
  ExportDuplicateList(context, ExportMode::TextFile, false);
  // The shorter new text replaces the longer old content entirely.
  EXPECT_EQ(testing::readFile(path), results::DuplicateListText(rows.rows(), "\r\n") + "\r\n");
  EXPECT_EQ(dialogs.saveTitles, std::vector<std::string>{"Export Duplicate List"});
  EXPECT_EQ(dialogs.messages,
            std::vector<std::string>{"Duplicate files list saved succesfully to: " + path});
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(tree.path("out"))) ++entries;
  // Only the chosen file is left in the folder.
  EXPECT_EQ(entries, 1);
}

// No save answer is scripted, so the save dialog is cancelled.
TEST_F(ExportListTest, CancelledSaveWritesNothingAndRefreshesTheSummary) {
  auto context = Context();
  ExportDuplicateList(context, ExportMode::TextFile, false);
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_TRUE(dialogs.informations.empty());
  EXPECT_EQ(calls, std::vector<std::string>{"summary"});
  // The status shows the progress reached before the cancel, 75%.
  EXPECT_EQ(surface.status, "Creating list - 75%");
}

TEST_F(ExportListTest, UnwritableTargetReportsTheError) {
  // The parent folders don't exist, so writing fails.
  const std::string missingFolder = tree.path("no/such/folder/list.txt");
  dialogs.saveAnswers = {missingFolder};
  auto context = Context();
  ExportDuplicateList(context, ExportMode::TextFile, false);
  EXPECT_EQ(dialogs.informations, std::vector<std::string>{kError});
  EXPECT_EQ(surface.status, kError);
  EXPECT_EQ(calls, std::vector<std::string>{"summary"});
}

TEST_F(ExportListTest, ReadOnlyTargetFolderReportsTheError) {
  // Root can write into a folder with mode 0555, so the check would not hold.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  const std::string locked = tree.mkdir("locked");
  ::chmod(locked.c_str(), 0555);
  dialogs.saveAnswers = {locked + "/list.txt"};
  auto context = Context();
  ExportDuplicateList(context, ExportMode::TextFile, false);
  EXPECT_EQ(dialogs.informations, std::vector<std::string>{kError});
  EXPECT_EQ(surface.status, kError);
}

TEST_F(ExportListTest, UnreachableClipboardReportsTheError) {
  clipboard.available = false;
  auto context = Context();
  ExportDuplicateList(context, ExportMode::Clipboard, false);
  EXPECT_EQ(dialogs.informations, std::vector<std::string>{kError});
}

TEST_F(ExportListTest, EmptyListStopsSilently) {
  // With no rows nothing runs: no clipboard write, no status change and not even a summary
  // refresh.
  rows.Clear();
  auto context = Context();
  ExportDuplicateList(context, ExportMode::Clipboard, false);
  EXPECT_EQ(clipboard.sets, 0);
  EXPECT_EQ(surface.statusChanges, 0);
  EXPECT_TRUE(calls.empty());
}

TEST_F(ExportListTest, OpenFolderOpensOnlyAnExistingFolder) {
  const std::string file = tree.write("here/a.txt", "x");
  rows.Reset({RowFor(file, 0, false), RowFor(tree.path("gone/a.txt"), 0, false)});
  auto context = Context();
  // Without a focused row nothing opens; row 1's folder is gone, so only row 0's folder opens,
  // given with a trailing slash.
  OpenContainingFolder(context);  // no focused row
  rows.SetFocused(1);
  OpenContainingFolder(context);
  rows.SetFocused(0);
  OpenContainingFolder(context);
  EXPECT_EQ(shell.openedFolders, std::vector<std::string>{tree.path("here/")});
}

}  // namespace
}  // namespace veltrix::actions
