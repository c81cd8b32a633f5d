/*
 * Tests the POSIX file operations and the atomic-write helpers against a real temporary tree. One
 * parametrised suite runs each placement test twice: with SetLinkOnly(false) names go into place
 * through renameat2(RENAME_NOREPLACE), and with true through link() followed by unlink(). Both
 * variants must refuse to overwrite an existing name. The remaining tests check what the write
 * helpers leave on disk: the content, the file mode, symbolic links kept as links, and no leftover
 * temporary file, which EntriesIn counts.
 */
#include "platform/posix/PosixFileOperations.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <thread>

#include <filesystem>

#include "paths/PathHelpers.h"
#include "support/ScannedNow.h"
#include "platform/posix/AtomicReplace.h"
#include "support/TempTree.h"

namespace veltrix::platform {
namespace {

// Counts only the folder's direct entries, which is enough to show that no temporary file or extra
// name was left.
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

// Copy, rename and both kinds of move onto an existing b all fail. The move reports EEXIST with b
// as its path, and both files and the folder's two entries are unchanged.
TEST_P(PosixFileOperationsTest, NothingEverReplacesAnExistingName) {
  const std::string a = tree.write("d/a.txt", "a");
  const std::string b = tree.write("d/b.txt", "b");
  EXPECT_FALSE(files.CopyFile(testing::ScannedNow(a), b));
  EXPECT_FALSE(files.RenameFile(testing::ScannedNow(a), b));
  for (const bool byCopy : {false, true}) {
    files.SetMoveByCopy(byCopy);
    const auto moved = files.MoveFile(testing::ScannedNow(a), b, "0123456789abcdef");
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error().code, EEXIST);
    EXPECT_EQ(moved.error().path, b);
  }
  EXPECT_EQ(testing::readFile(a), "a");
  EXPECT_EQ(testing::readFile(b), "b");
  EXPECT_EQ(EntriesIn(tree.path("d")), 2u);
}

// a is copied, then renamed, then moved into e, so d ends with copy.txt as its only entry.
TEST_P(PosixFileOperationsTest, CopyRenameAndMovePutTheFileUnderTheNewName) {
  const std::string a = tree.write("d/a.txt", "a");
  ASSERT_TRUE(files.CopyFile(testing::ScannedNow(a), tree.path("d/copy.txt")));
  ASSERT_TRUE(files.RenameFile(testing::ScannedNow(a), tree.path("d/renamed.txt")));
  ASSERT_TRUE(files.MoveFile(testing::ScannedNow(tree.path("d/renamed.txt")), tree.mkdir("e") + "/moved.txt",
                             "0123456789abcdef"));
  EXPECT_EQ(testing::readFile(tree.path("d/copy.txt")), "a");
  EXPECT_EQ(testing::readFile(tree.path("e/moved.txt")), "a");
  EXPECT_EQ(EntriesIn(tree.path("d")), 1u);
}

// Names the two instantiations after the placement method each one uses.
INSTANTIATE_TEST_SUITE_P(PlaceWith, PosixFileOperationsTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "LinkAndUnlink" : "RenameNoReplace"; });

// A folder is neither copied nor removed, and no "copy" entry appears beside it.
TEST(PosixFileOperationsOnlyTest, CopyRefusesAFolderAndRemoveNeverTakesOne) {
  testing::TempTree tree;
  PosixFileOperations files;
  const std::string folder = tree.mkdir("folder");
  EXPECT_FALSE(files.CopyFile(testing::ScannedNow(folder), tree.path("copy")));
  EXPECT_FALSE(files.RemoveFile(testing::ScannedNow(folder), "0123456789abcdef"));
  EXPECT_TRUE(paths::FolderExists(folder));
  EXPECT_EQ(EntriesIn(tree.folder()), 1u);
}

// Shorter content replaces a longer file with no old tail left over and no second entry.
TEST(PosixFileOperationsOnlyTest, WriteFileReplacingReplacesTheWholeFile) {
  testing::TempTree tree;
  PosixFileOperations files;
  const std::string path = tree.write("list.txt", "a much longer old content");
  ASSERT_TRUE(files.WriteFileReplacing(path, "new"));
  EXPECT_EQ(testing::readFile(path), "new");
  EXPECT_EQ(EntriesIn(tree.folder()), 1u);
}

// Writing through a symbolic link keeps the link, puts the content in its target, and keeps the
// target's 0600 mode.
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

// The pattern is "." + name + ".tmp-" + eight hex digits, so 0xabc becomes "00000abc". A name
// already NAME_MAX bytes long is cut to keep the result at NAME_MAX, and a name of two-byte
// characters is cut on a character boundary so the result stays valid UTF-8.
TEST(TemporaryName, NeverPushesANameOverNameMax) {
  EXPECT_EQ(TemporaryNameFor("list.txt", 0xabc), ".list.txt.tmp-00000abc");
  const std::string longest(NAME_MAX, 'n');
  EXPECT_EQ(TemporaryNameFor(longest, 1).size(), static_cast<std::size_t>(NAME_MAX));
  // Cut between characters: "\xC3\xA9" is one.
  std::string accented;
  while (accented.size() < NAME_MAX - 1) accented += "\xC3\xA9";
  const std::string cut = TemporaryNameFor(accented, 1);
  EXPECT_LE(cut.size(), static_cast<std::size_t>(NAME_MAX));
  EXPECT_TRUE(paths::IsValidUtf8(cut));
}

enum class Target { Missing, Regular, LongName, Fifo, LinkToFifo };

class WriteToTargetTest : public ::testing::TestWithParam<Target> {
 protected:
  testing::TempTree tree;
};

// Missing, regular and long-named targets end as regular files holding "new"; a fifo, or a link to
// one, is written into and keeps its type. The reader thread opens the fifo so the write doesn't
// block, and it does nothing for the other kinds.
TEST_P(WriteToTargetTest, RegularFilesAreReplacedAndEverythingElseWrittenInto) {
  std::string target = tree.path("list.txt");
  const std::string fifo = tree.path("list.fifo");
  switch (GetParam()) {
    case Target::Missing: break;
    case Target::Regular: tree.write("list.txt", "old content, longer than the new"); break;
    case Target::LongName: target = tree.write(std::string(NAME_MAX, 'n'), "old"); break;
    case Target::Fifo: target = fifo; break;
    case Target::LinkToFifo: std::filesystem::create_symlink(fifo, target); break;
  }
  const bool isFifo = GetParam() == Target::Fifo || GetParam() == Target::LinkToFifo;
  if (isFifo) {
    // Created after the switch; the link to the fifo can be made before the fifo exists.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  }
  std::string fromFifo;
  std::thread reader([&] {
    if (isFifo) fromFifo = testing::readFile(fifo);
  });
  // An empty string means success; otherwise the text gives the reason.
  EXPECT_EQ(WriteToTarget(target, "new"), "");
  reader.join();

  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(S_ISFIFO(info.st_mode), isFifo);
  EXPECT_EQ(isFifo ? fromFifo : testing::readFile(target), "new");
  EXPECT_EQ(std::filesystem::is_symlink(target), GetParam() == Target::LinkToFifo);
  EXPECT_EQ(EntriesIn(tree.folder()), GetParam() == Target::LinkToFifo ? 2u : 1u);  // no temporary file left
}

INSTANTIATE_TEST_SUITE_P(Targets, WriteToTargetTest,
                         ::testing::Values(Target::Missing, Target::Regular, Target::LongName, Target::Fifo,
                                           Target::LinkToFifo));

// A link to nothing is left as it is by both helpers, with a message naming its target. A folder
// gives the system's "Is a directory" text, and only the link and the folder remain.
TEST(WriteToTarget, RefusesALinkToNothingAndAFolder) {
  testing::TempTree tree;
  const std::string link = tree.path("list.txt");
  std::filesystem::create_symlink(tree.path("gone/list.txt"), link);
  EXPECT_EQ(WriteToTarget(link, "new"),
            "it is a symbolic link to " + tree.path("gone/list.txt") +
                ", which does not exist; the link is left as it is");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_FALSE(ReplaceFileAtomically(link, "new"));
  EXPECT_TRUE(std::filesystem::is_symlink(link));

  EXPECT_EQ(WriteToTarget(tree.mkdir("folder"), "new"), "Is a directory");
  EXPECT_EQ(EntriesIn(tree.folder()), 2u);
}

// A bare name is taken in the current folder: the first write creates the file and the second
// replaces it, leaving one entry. The current folder is restored before the checks.
TEST(WriteToTarget, ABareNameIsANameInTheCurrentFolder) {
  testing::TempTree tree;
  const auto saved = std::filesystem::current_path();
  std::filesystem::current_path(tree.folder());
  const std::string created = WriteToTarget("list.txt", "first");
  const std::string replaced = WriteToTarget("list.txt", "second");
  std::filesystem::current_path(saved);
  EXPECT_EQ(created, "");
  EXPECT_EQ(replaced, "");
  EXPECT_EQ(testing::readFile(tree.path("list.txt")), "second");
  EXPECT_EQ(EntriesIn(tree.folder()), 1u);
}

}  // namespace
}  // namespace veltrix::platform
