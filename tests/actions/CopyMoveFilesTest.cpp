/*
 * Tests for the copy and move actions, run over real temporary files with the fixture's scripted
 * dialogs and recording services. UniqueTargetPath is checked on its own for where it places the
 * "(n)" number, how it shortens over-long names and when it gives up. CopyFile is checked for what
 * it keeps and what it refuses to overwrite. The dialog-driven commands (CopySelectedFiles,
 * MoveSelectedFiles) and the batch functions that take a target (CopyCheckedFiles,
 * MoveCheckedFiles) are then judged by the files on disk, the rows' managed and checked flags, the
 * dialog messages and the order of hook calls.
 */
#include "actions/CopyMoveFiles.h"

#include <gmock/gmock.h>

#include <sys/stat.h>
#include <utime.h>

#include <climits>

#include "ActionFixture.h"

namespace veltrix::actions {
namespace {

class CopyMoveFilesTest : public ActionTest {
 protected:
  // Runs UniqueTargetPath with the fixture's file operations and counting yielder, so the tests
  // below only pass the target.
  std::string Unique(const std::string& target) {
    return UniqueTargetPath(files, yielder, target);
  }
};

// A free name comes back unchanged. Otherwise the number goes before the last dot of the file name
// only: "archive.tar.gz" becomes "archive.tar(1).gz", and the dot in the folder "v1.0" is ignored.
// ".bashrc" counts as having no extension. Because "report(1).pdf" already exists, "report.pdf"
// moves on to (2).
TEST_F(CopyMoveFilesTest, UniqueTargetPathNumbersBeforeTheNamesLastDot) {
  tree.write("t/report.pdf", "x");
  tree.write("t/report(1).pdf", "x");
  tree.write("t/archive.tar.gz", "x");
  tree.write("t/README", "x");
  tree.mkdir("t/v1.0/x");
  tree.write("t/v1.0/notes", "x");
  tree.write("t/.bashrc", "x");
  struct Case {
    const char* target;
    const char* expected;
  };
  for (const Case& test : {Case{"t/free.pdf", "t/free.pdf"}, Case{"t/report.pdf", "t/report(2).pdf"},
                           Case{"t/archive.tar.gz", "t/archive.tar(1).gz"},
                           Case{"t/README", "t/README(1)"}, Case{"t/v1.0/notes", "t/v1.0/notes(1)"},
                           Case{"t/.bashrc", "t/.bashrc(1)"}}) {
    SCOPED_TRACE(test.target);
    EXPECT_EQ(Unique(tree.path(test.target)), tree.path(test.expected));
  }
}

// The stem plus ".txt" is exactly NAME_MAX long, so "(1)" only fits if three stem characters are
// cut: (NAME_MAX-7) + 3 + 4 = NAME_MAX.
TEST_F(CopyMoveFilesTest, NumberedNamesOfALongestNameShortenTheStemAndTheCopyLands) {
  const std::string stem(NAME_MAX - 4, 's');
  const std::string source = tree.write("from/" + stem + ".txt", "copy me");
  tree.write("to/" + stem + ".txt", "already here");
  const std::string target = Unique(tree.path("to/" + stem + ".txt"));
  EXPECT_EQ(target, tree.path("to/" + stem.substr(0, NAME_MAX - 7) + "(1).txt"));
  EXPECT_TRUE(files.CopyFile(testing::ScannedNow(source), target));
  EXPECT_EQ(testing::readFile(target), "copy me");

  // Here the extension alone is NAME_MAX-1 characters. Even with an empty stem, adding "(1)" gives
  // NAME_MAX+2, so there is no usable name.
  const std::string longExtension = "a." + std::string(NAME_MAX - 2, 'e');
  tree.write("to/" + longExtension, "x");
  EXPECT_EQ(Unique(tree.path("to/" + longExtension)), "");  // "(1)" and the extension alone are too long
}

// The yielder is called once per candidate tried, so its count shows that exactly
// kMaxNumberedNames candidates were tried before giving up.
TEST_F(CopyMoveFilesTest, UniqueTargetPathGivesUpWhenEveryNumberIsTaken) {
  // Every name counts as taken: Exists answers yes for anything.
  struct AllTaken : platform::PosixFileOperations {
    bool Exists(const std::string&) override { return true; }
  } taken;
  EXPECT_EQ(UniqueTargetPath(taken, yielder, tree.path("a.txt")), "");
  EXPECT_EQ(yielder.count, kMaxNumberedNames);
}

// Only the two checked rows are copied. a's own name is taken, so a lands as photo(1) and b as
// photo(2). The unchecked c is not copied, the sources stay in place, and the copied rows become
// managed.
TEST_F(CopyMoveFilesTest, CopyIntoTheFilesOwnFolderAndSameNamesIntoOneTarget) {
  const std::string a = tree.write("one/photo.jpg", "first");
  const std::string b = tree.write("two/photo.jpg", "second");
  const std::string c = tree.write("three/photo.jpg", "third");
  rows.Reset({RowFor(a, 0, true), RowFor(b, 0, true), RowFor(c, 0, false)});
  dialogs.folderAnswers = {tree.path("one")};  // no trailing "/": it is added
  auto context = Context();
  CopySelectedFiles(context);

  EXPECT_EQ(testing::readFile(tree.path("one/photo.jpg")), "first");
  EXPECT_EQ(testing::readFile(tree.path("one/photo(1).jpg")), "first");
  EXPECT_EQ(testing::readFile(tree.path("one/photo(2).jpg")), "second");
  EXPECT_FALSE(Exists(tree.path("one/photo(3).jpg")));
  EXPECT_TRUE(Exists(b));
  EXPECT_EQ(Managed(), (std::vector<bool>{true, true, false}));
  EXPECT_EQ(dialogs.folderTitles, std::vector<std::string>{"Select folder"});
  EXPECT_EQ(dialogs.informations, std::vector<std::string>{"Files successfully copied!"});
  // The commands are disabled for the run and enabled again afterwards, then the summary is
  // refreshed.
  EXPECT_EQ(calls, (std::vector<std::string>{"disable", "enable", "summary"}));
  EXPECT_EQ(surface.banner, results::Banner::None);
  EXPECT_TRUE(surface.gridVisible);
}

// A 1 MiB file with mode 0640 and a known mtime. Only the mtime seconds, the permission bits and
// the content are compared.
TEST_F(CopyMoveFilesTest, CopyKeepsModificationTimeAndPermissions) {
  const std::string a = tree.write("src/a.bin", std::string(1 << 20, 'q'));
  ::chmod(a.c_str(), 0640);
  struct utimbuf times {1000000000, 1234567890};
  ::utime(a.c_str(), &times);
  const std::string target = tree.mkdir("dst") + "/a.bin";
  ASSERT_TRUE(files.CopyFile(testing::ScannedNow(a), target));

  struct stat from {}, to {};
  ASSERT_EQ(::stat(a.c_str(), &from), 0);
  ASSERT_EQ(::stat(target.c_str(), &to), 0);
  EXPECT_EQ(to.st_mtim.tv_sec, 1234567890);
  EXPECT_EQ(to.st_mode & 07777, 0640u);
  EXPECT_EQ(testing::readFile(target), testing::readFile(a));
}

// CopyFile reports failure when the target exists. Counting one entry in dst shows the old file is
// untouched and no temporary file is left beside it.
TEST_F(CopyMoveFilesTest, CopyNeverReplacesAFileAndLeavesNoTemporaryBehind) {
  const std::string a = tree.write("src/a.txt", "new");
  const std::string target = tree.write("dst/a.txt", "old");
  EXPECT_FALSE(files.CopyFile(testing::ScannedNow(a), target));
  EXPECT_EQ(testing::readFile(target), "old");
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(tree.path("dst"))) {
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

// With no folder answer scripted, the dialog counts as cancelled. The source stays put and no
// message is shown, but the disable, enable and summary hooks still run in order.
TEST_F(CopyMoveFilesTest, CancellingTheFolderDialogDoesNothingButRestoresCommands) {
  const std::string a = tree.write("one/a.txt", "x");
  rows.Reset({RowFor(a, 0, true)});
  auto context = Context();
  MoveSelectedFiles(context);
  EXPECT_TRUE(Exists(a));
  EXPECT_TRUE(dialogs.informations.empty());
  EXPECT_EQ(calls, (std::vector<std::string>{"disable", "enable", "summary"}));
}

// With nothing checked, each command only asks for a selection and never opens the folder dialog.
TEST_F(CopyMoveFilesTest, NothingSelectedAsksForASelection) {
  const std::string a = tree.write("one/a.txt", "x");
  rows.Reset({RowFor(a, 0, false)});
  auto context = Context();
  CopySelectedFiles(context);
  MoveSelectedFiles(context);
  EXPECT_EQ(dialogs.informations, (std::vector<std::string>{"Please select files to be copied!",
                                                           "Please select files to be moved!"}));
  EXPECT_TRUE(dialogs.folderTitles.empty());
}

// Both move modes run in separate subfolders so the two runs cannot collide. The dialogs are reset
// each time, so the messages list holds only this run's message.
TEST_F(CopyMoveFilesTest, MoveByRenameAndByCopyRemovesTheSource) {
  for (bool byCopy : {false, true}) {
    SCOPED_TRACE(byCopy ? "copy and remove" : "rename");
    files.SetMoveByCopy(byCopy);
    const std::string sub = byCopy ? "copy/" : "rename/";
    const std::string a = tree.write(sub + "one/a.txt", "x");
    const std::string kept = tree.write(sub + "two/a.txt", "x");
    const std::string target = tree.mkdir(sub + "dst") + "/";
    rows.Reset({RowFor(a, 0, true), RowFor(kept, 0, false)});
    dialogs = {};
    dialogs.folderAnswers = {target};
    auto context = Context();
    MoveSelectedFiles(context);
    EXPECT_FALSE(Exists(a));
    EXPECT_EQ(testing::readFile(target + "a.txt"), "x");
    EXPECT_TRUE(rows.at(0).managed);
    EXPECT_EQ(dialogs.informations, std::vector<std::string>{"Files successfully moved!"});
  }
}

// The source's own name still counts as taken when the target is chosen, so moving a file into its
// own folder renames it to a(1).txt.
TEST_F(CopyMoveFilesTest, MoveIntoTheFilesOwnFolderLeavesTheNumberedName) {
  const std::string a = tree.write("one/a.txt", "x");
  rows.Reset({RowFor(a, 0, true), RowFor(tree.write("two/a.txt", "x"), 0, false)});
  dialogs.folderAnswers = {tree.path("one/")};
  auto context = Context();
  MoveSelectedFiles(context);
  EXPECT_FALSE(Exists(a));
  EXPECT_TRUE(Exists(tree.path("one/a(1).txt")));
}

// stuck.txt is copied but then refused removal. The copy in dst is deleted again, and the row
// stays checked and unmanaged. free.txt moves normally.
TEST_F(CopyMoveFilesTest, MoveWhoseSourceCannotBeRemovedTakesTheCopyBackAndLeavesTheRow) {
  files.SetMoveByCopy(true);
  const std::string stuck = tree.write("one/stuck.txt", "stuck");
  const std::string free = tree.write("one/free.txt", "free");
  files.refuseRemove.insert(stuck);
  rows.Reset({RowFor(stuck, 0, true), RowFor(tree.write("kept/stuck.txt", "stuck"), 0, false), RowFor(free, 1, true),
              RowFor(tree.write("kept/free.txt", "free"), 1, false)});
  const std::string target = tree.mkdir("dst") + "/";
  auto context = Context();
  MoveCheckedFiles(context, target);

  EXPECT_EQ(testing::readFile(stuck), "stuck");
  EXPECT_FALSE(Exists(target + "stuck.txt"));
  EXPECT_FALSE(Exists(free));
  EXPECT_TRUE(Exists(target + "free.txt"));
  EXPECT_EQ(Managed(), (std::vector<bool>{false, false, true, false}));
  EXPECT_TRUE(rows.at(0).checked);
  // One successful move is enough for the success message. It is followed by a second message
  // naming the path left in place, then ": " and the error text.
  ASSERT_EQ(dialogs.informations.size(), 2u);
  EXPECT_EQ(dialogs.informations[0], "Files successfully moved!");
  EXPECT_THAT(dialogs.informations[1], ::testing::StartsWith("1 file was left in place:\n\n" + stuck + ": "));
}

// When no file moves, only the left-in-place message is shown, with no success claim.
TEST_F(CopyMoveFilesTest, MoveWhereNothingMovedClaimsNoSuccess) {
  files.SetMoveByCopy(true);
  const std::string stuck = tree.write("one/stuck.txt", "stuck");
  files.refuseRemove.insert(stuck);
  rows.Reset({RowFor(stuck, 0, true), RowFor(tree.write("kept/stuck.txt", "stuck"), 0, false)});
  auto context = Context();
  MoveCheckedFiles(context, tree.mkdir("dst") + "/");
  ASSERT_EQ(dialogs.informations.size(), 1u);
  EXPECT_THAT(dialogs.informations[0], ::testing::StartsWith("1 file was left in place:"));
  EXPECT_FALSE(rows.at(0).managed);
}

// Row 0 is already managed, so the batch handles only row 1 and copies once.
TEST_F(CopyMoveFilesTest, BatchShowsItsBannerWhileRunningAndSkipsResolvedRows) {
  const std::string a = tree.write("one/a.txt", "x");
  const std::string b = tree.write("two/b.txt", "x");
  rows.Reset({RowFor(a, 0, true), RowFor(b, 0, true)});
  rows.SetManaged(0);
  // Records the surface state at the moment of each copy, so the banner and progress can be seen
  // while the batch is running rather than after it.
  struct WatchingOperations : platform::PosixFileOperations {
    bool CopyFile(const platform::ScannedFile& s, const std::string& t) override {
      banner = surface->banner;
      gridVisible = surface->gridVisible;
      maximum = surface->maximum;
      position = surface->position;
      ++copies;
      return PosixFileOperations::CopyFile(s, t);
    }
    results::RecordingStep3Surface* surface = nullptr;
    results::Banner banner = results::Banner::None;
    bool gridVisible = true;
    long maximum = -1, position = -1;
    int copies = 0;
  } watching;
  watching.surface = &surface;
  // The hooks are left empty because this test checks no hook calls.
  ActionContext context{rows, surface, dialogs, dialogs, watching, trash, clipboard, shell, yielder, {}};
  CopyCheckedFiles(context, tree.mkdir("dst") + "/");
  EXPECT_EQ(watching.copies, 1);
  EXPECT_EQ(watching.banner, results::Banner::CopyingFiles);
  EXPECT_FALSE(watching.gridVisible);
  EXPECT_EQ(watching.maximum, 1);
  // The progress position is the row's index in the list (1), not a count of files done.
  EXPECT_EQ(watching.position, 1);  // the row's index
  EXPECT_FALSE(Exists(tree.path("dst/a.txt")));
}

}  // namespace
}  // namespace veltrix::actions
