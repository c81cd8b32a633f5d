/*
 * Tests the actions that add search and exclude folders to a FolderList, either from a folder
 * dialog or from a typed path, and the list's own removal and change notification. ScriptedDialogs
 * hands out queued folder answers and records each dialog title and information message, so every
 * test checks both the list's contents and what the user was told. The fixture's TempTree supplies
 * real folders where existence matters. Chosen folders come back with a trailing slash, so
 * expectations use the "/x/" form and the root stays "/".
 */
#include "actions/FolderLists.h"

#include <unistd.h>

#include <cstdlib>

#include "support/ScriptedDialogs.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

namespace veltrix::actions {
namespace {

// The exact message texts the actions show; the tests compare whole strings, so a change of
// wording must be made here too.
constexpr const char* kFull = "Maximum allowed folders reached!";
constexpr const char* kListed = "Folder already exists in the list!";
constexpr const char* kMissing = "Specified path does not exists or inaccessible!";

class FolderListsTest : public ::testing::Test {
 protected:
  // Seeds a list through Append with no dialog and no checks, so a test starts from a known state.
  static FolderList ListOf(std::initializer_list<const char*> folders) {
    FolderList list;
    for (const char* folder : folders) list.Append(folder);
    return list;
  }
  testing::TempTree tree;
  platform::ScriptedDialogs dialogs;
};

// With 99 entries the first add is accepted and stored as "/new/", making 100. The second add is
// refused before the dialog opens: only one title is recorded and "/newer" is never consumed.
TEST_F(FolderListsTest, LimitIsCheckedBeforeTheDialogOpens) {
  for (auto add : {&AddSearchFolder, &AddExcludeFolder}) {
    FolderList list;
    for (int i = 0; i < 99; ++i) list.Append("/f" + std::to_string(i) + "/");
    // Resets the recorded titles and messages, otherwise the second pass of the loop would count
    // the first pass's dialog and message.
    dialogs = {};
    dialogs.folderAnswers = {"/new", "/newer"};
    add(list, dialogs);
    EXPECT_EQ(list.size(), 100u);
    EXPECT_EQ(list.entries().back().folder, "/new/");
    add(list, dialogs);
    EXPECT_EQ(list.size(), 100u);
    EXPECT_EQ(dialogs.folderTitles.size(), 1u);
    EXPECT_EQ(dialogs.informations, std::vector<std::string>{kFull});
  }
  // A typed path has no dialog, but a full list still refuses it with the same message, although
  // tree.folder() exists.
  FolderList full;
  for (int i = 0; i < 100; ++i) full.Append("/f" + std::to_string(i) + "/");
  dialogs = {};
  AddTypedSearchFolder(full, tree.folder(), dialogs);
  EXPECT_EQ(dialogs.informations, std::vector<std::string>{kFull});
}

// Matching is on exact strings after the trailing slash is added: "/data/photos" matches the
// listed "/data/photos/", while the other case and the nested folder are new, and the second "/"
// repeats the first. That gives four folders and two kListed messages.
TEST_F(FolderListsTest, SearchFolderDuplicatesCompareExactly) {
  FolderList list = ListOf({"/data/photos/"});
  dialogs.folderAnswers = {"/data/photos", "/data/Photos", "/data/photos/inner", "/", "/"};
  for (int i = 0; i < 5; ++i) AddSearchFolder(list, dialogs);
  EXPECT_EQ(list.Folders(), (std::vector<std::string>{"/data/photos/", "/data/Photos/",
                                                      "/data/photos/inner/", "/"}));
  EXPECT_EQ(dialogs.informations, (std::vector<std::string>{kListed, kListed}));
  EXPECT_EQ(dialogs.folderTitles.front(), "Select Search folder");
}

// No answer is queued, so the dialog is cancelled: nothing is added and nothing is said, although
// "/" is listed and contains everything.
TEST_F(FolderListsTest, CancelledDialogAddsNothingAndSaysNothingEvenWithTheRootListed) {
  FolderList list = ListOf({"/"});
  AddSearchFolder(list, dialogs);
  AddExcludeFolder(list, dialogs);
  EXPECT_EQ(list.size(), 1u);
  EXPECT_TRUE(dialogs.informations.empty());
}

// Traced against the excluded "/data/": "/data/old" lies inside it, "/data" becomes "/data/" and
// is already listed, "/database" only shares a text prefix and is added, and "/" is a parent
// rather than a child, so it is added too.
TEST_F(FolderListsTest, ExcludeRefusesAFolderInsideAnExcludedOne) {
  struct Case {
    const char* chosen;
    const char* message;  // nullptr: added
  };
  for (const Case& test : {Case{"/data/old", "This folder is already excluded through its parent folder!"},
                           Case{"/data", kListed}, Case{"/database", nullptr},
                           Case{"/", nullptr}}) {
    SCOPED_TRACE(test.chosen);
    FolderList list = ListOf({"/data/"});
    dialogs = {};
    dialogs.folderAnswers = {test.chosen};
    AddExcludeFolder(list, dialogs);
    EXPECT_EQ(dialogs.folderTitles, std::vector<std::string>{"Select Exclude folder"});
    if (test.message != nullptr) {
      EXPECT_EQ(dialogs.informations, std::vector<std::string>{test.message});
      EXPECT_EQ(list.size(), 1u);
    } else {
      EXPECT_TRUE(dialogs.informations.empty());
      EXPECT_EQ(list.size(), 2u);
    }
  }
}

// Expectations for (home "/home/me", current "/work"): "~" and "~/..." use the home folder, other
// relative text is joined to the current folder, doubled slashes and "." segments are dropped but
// ".." is kept, "~other" and spaces stay literal, and empty text stays empty.
TEST_F(FolderListsTest, TypedPathIsMadeAbsoluteWithTheHomeFolder) {
  struct Case {
    const char* typed;
    const char* expected;
  };
  for (const Case& test :
       {Case{"~", "/home/me/"}, Case{"~/pics", "/home/me/pics/"}, Case{"pics/", "/work/pics/"},
        Case{"./a//b/.", "/work/a/b/"}, Case{"../up", "/work/../up/"}, Case{"~other", "/work/~other/"},
        Case{" /x ", "/work/ /x /"}, Case{"/abs", "/abs/"}, Case{"/", "/"}, Case{"", ""}}) {
    SCOPED_TRACE(test.typed);
    EXPECT_EQ(ResolveTypedFolder(test.typed, "/home/me", "/work"), test.expected);
  }
}

// Runs against the real file system: HOME and the current folder are switched into the tree, so
// "~/Pics" and "rel" resolve to folders that exist there.
TEST_F(FolderListsTest, TypedPathAddsExistingFoldersOnly) {
  const std::string home = tree.mkdir("home");
  tree.mkdir("home/Pics");
  tree.mkdir("cwd/rel");
  const std::string file = tree.write("file.txt", "x");
  // Keeps the original HOME and current folder so both can be restored before any expectation is
  // checked.
  const char* oldHome = std::getenv("HOME");
  const std::string savedHome = oldHome != nullptr ? oldHome : "";
  const std::filesystem::path savedFolder = std::filesystem::current_path();
  setenv("HOME", home.c_str(), 1);
  std::filesystem::current_path(tree.path("cwd"));

  FolderList list;
  // Traced in order: "~/Pics" and "rel" are added, "~/Pics/" repeats the first (kListed), and
  // "~/pics" (wrong case), a regular file, the prompt text and empty text each give kMissing.
  for (const std::string& typed :
       {std::string("~/Pics"), std::string("rel"), std::string("~/Pics/"), std::string("~/pics"),
        file, std::string(kTypedPathPrompt), std::string()}) {
    AddTypedSearchFolder(list, typed, dialogs);
  }
  std::filesystem::current_path(savedFolder);
  setenv("HOME", savedHome.c_str(), 1);

  EXPECT_EQ(list.Folders(), (std::vector<std::string>{home + "/Pics/", tree.path("cwd/rel") + "/"}));
  EXPECT_EQ(dialogs.informations,
            (std::vector<std::string>{kListed, kMissing, kMissing, kMissing, kMissing}));
}

// With nothing selected, RemoveSelected does not notify the listener. Removing rows 1, 2 and 4 of
// five keeps "/a/" and "/d/" in their order, and Clear notifies once, for a total of two
// notifications.
TEST_F(FolderListsTest, RemoveSelectedKeepsTheOrderOfTheRest) {
  FolderList list = ListOf({"/a/", "/b/", "/c/", "/d/", "/e/"});
  int changes = 0;
  list.SetChangeListener([&] { ++changes; });
  list.RemoveSelected();
  EXPECT_EQ(changes, 0);
  for (std::size_t i : {1u, 2u, 4u}) list.SetSelected(i, true);
  list.RemoveSelected();
  EXPECT_EQ(list.Folders(), (std::vector<std::string>{"/a/", "/d/"}));
  list.Clear();
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace veltrix::actions
