/*
 * Tests the rename action on the focused row. The dialog's answers are scripted through
 * dialogs.renameAnswers, and the dialog is prefilled with the name minus its last extension. The
 * old extension is appended to whatever stem is typed, and the file is renamed inside its own
 * folder. A successful rename marks the row managed but leaves its shown path unchanged, while
 * refused or failed names show kFailed and leave every file untouched. EditableName and
 * kRefusedNameCharacters are also checked directly.
 */
#include "actions/RenameFile.h"

#include "ActionFixture.h"

namespace veltrix::actions {
namespace {

// The exact text every refused or failed rename shows; expectations compare whole strings, so it
// must match the action's message character for character.
constexpr const char* kFailed =
    "Failed to rename file. Please make sure the file is exists or you have the necessary "
    "permission!";

class RenameFileTest : public ActionTest {
 protected:
  // Each test starts from one unmanaged, focused row for pics/photo.jpg so RenameThisFile has a
  // target; tests using another file reset the rows and the focus themselves.
  void SetUp() override {
    photo = tree.write("pics/photo.jpg", "photo");
    rows.Reset({RowFor(photo, 0, false)});
    rows.SetFocused(0);
  }
  // The answers are handed out in order, one each time the dialog opens, and a fresh Context is
  // built for every call.
  void Rename(std::vector<std::string> answers) {
    dialogs.renameAnswers.assign(answers.begin(), answers.end());
    auto context = Context();
    RenameThisFile(context);
  }
  std::string photo;
};

TEST_F(RenameFileTest, RenamesKeepingTheExtensionAndResolvesTheRow) {
  Rename({"holiday"});
  EXPECT_EQ(dialogs.renamePrefills, std::vector<std::string>{"photo"});
  EXPECT_FALSE(Exists(photo));
  EXPECT_EQ(testing::readFile(tree.path("pics/holiday.jpg")), "photo");
  EXPECT_TRUE(rows.at(0).managed);
  EXPECT_EQ(rows.at(0).fullPath, photo);  // the row keeps showing the old name
  EXPECT_EQ(dialogs.informations, std::vector<std::string>{"File successfully renamed!"});
  EXPECT_EQ(calls, std::vector<std::string>{"summary"});
}

TEST_F(RenameFileTest, UnchangedNameKeepsTheDialogOpenAndTypedSpacesAreKept) {
  // Three openings: "photo" equals the stem, and "  photo " counts as unchanged too, so both get
  // the same prompt and the dialog reopens. The name actually used keeps its spaces, so " x.png"
  // gets ".jpg" appended.
  Rename({"photo", "  photo ", " x.png"});
  EXPECT_EQ(dialogs.informations,
            (std::vector<std::string>{"Please enter a new file name!", "Please enter a new file name!",
                                      "File successfully renamed!"}));
  EXPECT_TRUE(Exists(tree.path("pics/ x.png.jpg")));
}

TEST_F(RenameFileTest, OnlySpacesOrNoCloseWithoutRenamingOrMessage) {
  for (const std::vector<std::string>& answers :
       {std::vector<std::string>{"   "}, std::vector<std::string>{}}) {
    // The dialogs and calls are reset for each answer set, so every pass checks only its own
    // messages and calls.
    dialogs = {};
    calls.clear();
    Rename(answers);
    EXPECT_TRUE(Exists(photo));
    EXPECT_TRUE(dialogs.informations.empty());
    EXPECT_FALSE(rows.at(0).managed);
    EXPECT_EQ(calls, std::vector<std::string>{"summary"});
  }
}

TEST_F(RenameFileTest, ChangingOnlyTheCaseIsANewName) {
  // The comparison with the old stem is case-sensitive, so "Photo" counts as a new name and the
  // rename goes ahead.
  Rename({"Photo"});
  EXPECT_TRUE(Exists(tree.path("pics/Photo.jpg")));
  EXPECT_TRUE(rows.at(0).managed);
}

TEST_F(RenameFileTest, ExistingNameIsRefusedAndNothingIsLost) {
  const std::string other = tree.write("pics/other.jpg", "other");
  // Renaming onto an existing pics/other.jpg fails instead of overwriting it; both contents are
  // read back to show neither file lost its bytes.
  Rename({"other"});
  EXPECT_EQ(dialogs.informations, std::vector<std::string>{kFailed});
  EXPECT_EQ(testing::readFile(photo), "photo");
  EXPECT_EQ(testing::readFile(other), "other");
  EXPECT_FALSE(rows.at(0).managed);
}

TEST_F(RenameFileTest, NamesThatLeaveTheFolderOrAreNoFileNameAreRefused) {
  tree.mkdir("pics/sub");
  const std::string bare = tree.write("pics/README", "readme");
  // A slash, a parent reference and an embedded NUL are each refused; the NUL string is built with
  // an explicit length of 3 so it is not cut short.
  for (const std::string& typed : {std::string("sub/x"), std::string("../x"), std::string("a\0b", 3)}) {
    SCOPED_TRACE(typed);
    dialogs = {};
    Rename({typed});
    EXPECT_EQ(dialogs.informations, std::vector<std::string>{kFailed});
    EXPECT_TRUE(Exists(photo));
  }
  EXPECT_FALSE(Exists(tree.path("pics/sub/x.jpg")));
  EXPECT_FALSE(Exists(tree.path("x.jpg")));

  // "." and ".." are tried on README, which has no extension, so the final name would be exactly
  // "." or ".."; on photo.jpg they would gain ".jpg" instead.
  rows.Reset({RowFor(bare, 0, false)});
  rows.SetFocused(0);
  for (const char* typed : {".", ".."}) {
    dialogs = {};
    Rename({typed});
    EXPECT_EQ(dialogs.informations, std::vector<std::string>{kFailed});
    EXPECT_TRUE(Exists(bare));
  }
}

TEST_F(RenameFileTest, ANameWithoutADotIsOfferedWholeAndGetsNoExtension) {
  const std::string bare = tree.write("pics/README", "readme");
  rows.Reset({RowFor(bare, 0, false)});
  rows.SetFocused(0);
  Rename({"NOTES"});
  EXPECT_EQ(dialogs.renamePrefills, std::vector<std::string>{"README"});
  EXPECT_TRUE(Exists(tree.path("pics/NOTES")));
}

TEST_F(RenameFileTest, EditableNameDropsOnlyTheLastExtension) {
  // Only the part after the final dot goes, so "archive.tar.gz" keeps "archive.tar"; a name whose
  // only dot is its first character, or one with no dot, stays whole.
  EXPECT_EQ(EditableName("archive.tar.gz"), "archive.tar");
  EXPECT_EQ(EditableName(".bashrc"), ".bashrc");
  EXPECT_EQ(EditableName("README"), "README");
  // The refused set is pinned at nine characters, so adding or dropping one fails here.
  EXPECT_EQ(kRefusedNameCharacters.size(), 9u);
}

TEST_F(RenameFileTest, VanishedFileFails) {
  // The file is removed after SetUp, so the prefill still happens but the rename itself fails.
  std::remove(photo.c_str());
  Rename({"new"});
  EXPECT_EQ(dialogs.informations, std::vector<std::string>{kFailed});
  EXPECT_FALSE(Exists(tree.path("pics/new.jpg")));
}

TEST_F(RenameFileTest, NoFocusedRowDoesNothing) {
  // With no focused row the dialog never opens, as the empty prefill list shows.
  rows.SetFocused(std::nullopt);
  Rename({"new"});
  EXPECT_TRUE(dialogs.renamePrefills.empty());
  EXPECT_TRUE(Exists(photo));
}

}  // namespace
}  // namespace veltrix::actions
