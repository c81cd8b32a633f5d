/*
 * Tests QtTrash::MoveToTrash under a throwaway HOME or XDG_DATA_HOME. The file moves into
 * Trash/files and a .trashinfo record goes into Trash/info. A name already in the trash gets a
 * numbered suffix, and a missing source fails. ScopedEnv and ScopedCurrentFolder put the
 * process-wide state back when each test ends.
 */
#include "platform/qt/QtTrash.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/ScopedEnv.h"
#include "support/TempTree.h"

namespace veltrix::platform {
namespace {

using testing::ScopedEnv;

// Changes the process's working folder for one scope and restores the saved one in its destructor,
// so a test can see whether anything was written relative to it.
class ScopedCurrentFolder {
 public:
  explicit ScopedCurrentFolder(const std::filesystem::path& folder)
      : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~ScopedCurrentFolder() { std::filesystem::current_path(saved_); }

 private:
  std::filesystem::path saved_;
};

TEST(QtTrashTest, FreshHomeGetsItsDataFolderAndNothingLandsInTheCurrentFolder) {
  testing::TempTree tree;
  const std::string home = tree.mkdir("home");
  const std::string dataHome = home + "/.local/share";
  const std::string workFolder = tree.mkdir("work");
  const std::string file = tree.write("files/doomed file.txt", "bye");
  // The data folder must not exist yet, so the test proves MoveToTrash creates it.
  ASSERT_FALSE(std::filesystem::exists(dataHome));

  ScopedEnv homeVariable("HOME", home);
  ScopedEnv dataVariable("XDG_DATA_HOME", dataHome);
  ScopedCurrentFolder current(workFolder);

  QtTrash trash;
  ASSERT_TRUE(trash.MoveToTrash(file));
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(testing::readFile(dataHome + "/Trash/files/doomed file.txt"), "bye");
  EXPECT_TRUE(std::filesystem::exists(dataHome + "/Trash/info/doomed file.txt.trashinfo"));
  // An empty working folder shows nothing was written through a relative path in place of the data
  // folder.
  EXPECT_TRUE(std::filesystem::is_empty(workFolder));
}

TEST(QtTrashTest, ANameThatIsNotUtf8GoesToTheTrashByItsBytes) {
  testing::TempTree tree;
  const std::string dataHome = tree.path("data");
  const std::string name = "caf\xE9 notes.txt";
  const std::string file = tree.write("files/" + name, "old notes");
  // Taking the plain name in the trash first forces a new name: the moved file must arrive as
  // name.2 and leave the earlier file unchanged.
  const std::string taken = tree.write("data/Trash/files/" + name, "an earlier one");
  ScopedEnv dataVariable("XDG_DATA_HOME", dataHome);

  QtTrash trash;
  ASSERT_TRUE(trash.MoveToTrash(file));
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(testing::readFile(taken), "an earlier one");  // nothing replaced
  const std::string moved = dataHome + "/Trash/files/" + name + ".2";
  EXPECT_EQ(testing::readFile(moved), "old notes");
  const std::string info = testing::readFile(dataHome + "/Trash/info/" + name + ".2.trashinfo");
  // The Path= line percent-encodes the raw bytes, the non-UTF-8 byte as %E9 and the space as %20,
  // so the name survives exactly.
  EXPECT_NE(info.find("[Trash Info]\nPath=" + tree.root().string() + "/files/caf%E9%20notes.txt\n"),
            std::string::npos);
  EXPECT_NE(info.find("DeletionDate="), std::string::npos);
}

TEST(QtTrashTest, UnsetDataHomeMeansTheHomesLocalShare) {
  testing::TempTree tree;
  const std::string home = tree.mkdir("home");
  const std::string file = tree.write("files/a.txt", "a");
  ScopedEnv homeVariable("HOME", home);
  // An empty XDG_DATA_HOME counts as unset, so the data folder falls back to HOME plus
  // /.local/share.
  ScopedEnv dataVariable("XDG_DATA_HOME", "");
  EXPECT_EQ(XdgDataHome(), home + "/.local/share");

  QtTrash trash;
  ASSERT_TRUE(trash.MoveToTrash(file));
  EXPECT_TRUE(std::filesystem::exists(home + "/.local/share/Trash/files/a.txt"));
}

TEST(QtTrashTest, MissingFileFails) {
  testing::TempTree tree;
  QtTrash trash;
  EXPECT_FALSE(trash.MoveToTrash(tree.path("nothing.txt")));
}

}  // namespace
}  // namespace veltrix::platform
