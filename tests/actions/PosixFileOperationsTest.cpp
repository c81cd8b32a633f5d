#include "platform/posix/PosixFileOperations.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "paths/PathHelpers.h"
#include "support/ScannedNow.h"
#include "support/TempTree.h"

namespace veltrix::platform {
namespace {

std::size_t EntriesIn(const std::string& folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

// Both ways of putting a name into place: renameat2(RENAME_NOREPLACE) and the
// link() + unlink() fallback.
class PosixFileOperationsTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { files.SetLinkOnly(GetParam()); }
  testing::TempTree tree;
  PosixFileOperations files;
};

TEST_P(PosixFileOperationsTest, NothingEverReplacesAnExistingName) {
  const std::string a = tree.write("d/a.txt", "a");
  const std::string b = tree.write("d/b.txt", "b");
  EXPECT_FALSE(files.CopyFile(testing::ScannedNow(a), b));
  EXPECT_FALSE(files.RenameFile(testing::ScannedNow(a), b));
  EXPECT_FALSE(files.MoveFile(testing::ScannedNow(a), b));
  files.SetMoveByCopy(true);
  EXPECT_FALSE(files.MoveFile(testing::ScannedNow(a), b));
  EXPECT_EQ(testing::readFile(a), "a");
  EXPECT_EQ(testing::readFile(b), "b");
  EXPECT_EQ(EntriesIn(tree.path("d")), 2u);
}

TEST_P(PosixFileOperationsTest, CopyRenameAndMovePutTheFileUnderTheNewName) {
  const std::string a = tree.write("d/a.txt", "a");
  ASSERT_TRUE(files.CopyFile(testing::ScannedNow(a), tree.path("d/copy.txt")));
  ASSERT_TRUE(files.RenameFile(testing::ScannedNow(a), tree.path("d/renamed.txt")));
  ASSERT_TRUE(files.MoveFile(testing::ScannedNow(tree.path("d/renamed.txt")), tree.mkdir("e") + "/moved.txt"));
  EXPECT_EQ(testing::readFile(tree.path("d/copy.txt")), "a");
  EXPECT_EQ(testing::readFile(tree.path("e/moved.txt")), "a");
  EXPECT_EQ(EntriesIn(tree.path("d")), 1u);
}

INSTANTIATE_TEST_SUITE_P(PlaceWith, PosixFileOperationsTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "LinkAndUnlink" : "RenameNoReplace"; });

TEST(PosixFileOperationsOnlyTest, CopyRefusesAFolderAndRemoveNeverTakesOne) {
  testing::TempTree tree;
  PosixFileOperations files;
  const std::string folder = tree.mkdir("folder");
  EXPECT_FALSE(files.CopyFile(testing::ScannedNow(folder), tree.path("copy")));
  EXPECT_FALSE(files.RemoveFile(testing::ScannedNow(folder)));
  EXPECT_TRUE(paths::FolderExists(folder));
  EXPECT_EQ(EntriesIn(tree.folder()), 1u);
}

TEST(PosixFileOperationsOnlyTest, WriteFileReplacingReplacesTheWholeFile) {
  testing::TempTree tree;
  PosixFileOperations files;
  const std::string path = tree.write("list.txt", "a much longer old content");
  ASSERT_TRUE(files.WriteFileReplacing(path, "new"));
  EXPECT_EQ(testing::readFile(path), "new");
  EXPECT_EQ(EntriesIn(tree.folder()), 1u);
}

TEST(PosixFileOperationsOnlyTest, WriteFileReplacingKeepsAPrivateFilePrivateAndALinkALink) {
  testing::TempTree tree;
  PosixFileOperations files;
  const std::string target = tree.write("private/list.txt", "old");
  ::chmod(target.c_str(), 0600);
  const std::string link = tree.path("list-link.txt");
  std::filesystem::create_symlink(target, link);

  ASSERT_TRUE(files.WriteFileReplacing(link, "new"));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(testing::readFile(target), "new");
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace veltrix::platform
