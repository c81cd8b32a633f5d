/*
 * Tests PosixFileOperations, whose copy, rename, move, remove, hard-link, extent-sharing and
 * whole-file writes must never overwrite an existing name and must leave no ".veltrix-" scratch
 * name behind. Most tests take the file's record with testing::ScannedNow just before acting, so
 * the operation can compare what is on disk with that record. The race tests use
 * SetBetweenCheckAndAct to change the file after that comparison and expect a StayReason instead
 * of lost data. The parameterized suite runs the placement tests twice, once per way SetLinkOnly
 * selects, and SetMoveByCopy switches MoveFile to the copying way that the cross-file-system tests
 * also use.
 */
#include "platform/posix/PosixFileOperations.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>
#include <sys/stat.h>

#include <climits>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include <filesystem>

#include "paths/PathHelpers.h"
#include "platform/NamedPaths.h"
#include "support/ScannedNow.h"
#include "platform/posix/AtomicReplace.h"
#include "support/TempTree.h"

namespace veltrix::platform {
namespace {

// Counts only the direct entries of folder, without recursing; tests use the count to prove that
// no extra or temporary name was left behind.
std::size_t EntriesIn(const std::string& folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

// Both ways of putting a name into place: renameat2(RENAME_NOREPLACE) and the
// link() + unlink() fallback.
class PosixFileOperationsTest : public ::testing::TestWithParam<bool> {
 protected:
  // The suite parameter fixes the placement way for the whole test: true selects link() +
  // unlink(), false selects renameat2, matching the names given in INSTANTIATE_TEST_SUITE_P.
  void SetUp() override { files.SetLinkOnly(GetParam()); }
  testing::TempTree tree;
  PosixFileOperations files;
};

// Both names already exist, so copy, rename and both kinds of move must fail. The move error must
// carry EEXIST and name the target b. Afterwards each file still holds its own content, and the
// folder holds exactly two entries, so no failed attempt left a scratch name.
TEST_P(PosixFileOperationsTest, NothingEverReplacesAnExistingName) {
  const std::string a = tree.write("d/a.txt", "a");
  const std::string b = tree.write("d/b.txt", "b");
  EXPECT_FALSE(files.CopyFile(testing::ScannedNow(a), b));
  EXPECT_FALSE(files.RenameFile(testing::ScannedNow(a), b));
  for (const bool byCopy : {false, true}) {
    files.SetMoveByCopy(byCopy);
    // The third argument is the 16-hex-digit token; AMoveNeverTakesAPrivateNameThatIsAlreadyThere
    // shows that it names the ".veltrix-copying-" scratch file.
    const auto moved = files.MoveFile(testing::ScannedNow(a), b, "0123456789abcdef");
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error().code, EEXIST);
    EXPECT_EQ(moved.error().path, b);
  }
  EXPECT_EQ(testing::readFile(a), "a");
  EXPECT_EQ(testing::readFile(b), "b");
  EXPECT_EQ(EntriesIn(tree.path("d")), 2u);
}

// A chain on one file: a is copied, then renamed away, then moved into a new folder e. At the end
// d holds only copy.txt, so both rename and move took their source names away.
TEST_P(PosixFileOperationsTest, CopyRenameAndMovePutTheFileUnderTheNewName) {
  const std::string a = tree.write("d/a.txt", "a");
  ASSERT_TRUE(files.CopyFile(testing::ScannedNow(a), tree.path("d/copy.txt")));
  ASSERT_TRUE(files.RenameFile(testing::ScannedNow(a), tree.path("d/renamed.txt")));
  // tree.mkdir returns the path of the folder it made, so the target is e/moved.txt.
  ASSERT_TRUE(files.MoveFile(testing::ScannedNow(tree.path("d/renamed.txt")), tree.mkdir("e") + "/moved.txt",
                             "0123456789abcdef"));
  EXPECT_EQ(testing::readFile(tree.path("d/copy.txt")), "a");
  EXPECT_EQ(testing::readFile(tree.path("e/moved.txt")), "a");
  EXPECT_EQ(EntriesIn(tree.path("d")), 1u);
}

// The name generator turns the bool parameter into readable test names.
INSTANTIATE_TEST_SUITE_P(PlaceWith, PosixFileOperationsTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "LinkAndUnlink" : "RenameNoReplace"; });

// A folder is neither copied nor removed: both calls fail, the folder still exists, and the tree
// root holds only it, so no "copy" entry was made either.
TEST(PosixFileOperationsOnlyTest, CopyRefusesAFolderAndRemoveNeverTakesOne) {
  testing::TempTree tree;
  PosixFileOperations files;
  const std::string folder = tree.mkdir("folder");
  EXPECT_FALSE(files.CopyFile(testing::ScannedNow(folder), tree.path("copy")));
  EXPECT_FALSE(files.RemoveFile(testing::ScannedNow(folder), "0123456789abcdef"));
  EXPECT_TRUE(platform::FolderExists(folder));
  EXPECT_EQ(EntriesIn(tree.folder()), 1u);
}

// The new content is shorter than the old. Reading back exactly "new" proves the file was not
// merely written over from its start with the old tail left in place. The single entry proves that
// no temporary file remains.
TEST(PosixFileOperationsOnlyTest, WriteFileReplacingReplacesTheWholeFile) {
  testing::TempTree tree;
  PosixFileOperations files;
  const std::string path = tree.write("list.txt", "a much longer old content");
  ASSERT_TRUE(files.WriteFileReplacing(path, "new"));
  EXPECT_EQ(testing::readFile(path), "new");
  EXPECT_EQ(EntriesIn(tree.folder()), 1u);
}

// Writing through a symlink to a 0600 file: the link must remain a link, the target gets the new
// content, and the target keeps its 0600 bits instead of taking some default mode.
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

// The token shared by the tests below; a test that acts twice uses "fedcba9876543210" for its
// second act.
constexpr const char* kToken = "0123456789abcdef";

/// Every ".veltrix-" name left below `root`.
std::vector<std::string> PrivateNamesBelow(const std::filesystem::path& root) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    // rfind with position 0 matches only at the start, so this is a prefix test on the file name
    // alone. Tests expect an empty list, meaning every scratch name was cleaned up.
    if (entry.path().filename().string().rfind(".veltrix-", 0) == 0) found.push_back(entry.path().string());
  }
  return found;
}

// Uses lstat, so a symlink is described itself and not its target. On failure the test is marked
// failed with the path, and the zeroed struct is still returned.
struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

enum class Act { Remove, Move, MoveByCopy };

struct RaceCase {
  const char* label;
  Act act;
  bool keeperRenamedOver;  // else: the file is removed
};

/// Something happens to the file between the check and the act.
class OperationRaceTest : public ::testing::TestWithParam<RaceCase> {
 protected:
  testing::TempTree tree;
  PosixFileOperations files;
};

// The hook runs after the operation has checked the scanned file and before it acts. It either
// renames the kept file over the doomed name, so another file now sits there, or deletes the
// doomed file. Each act must fail with ChangedSinceScan or NoLongerThere, name doomed as the path,
// never create the target and leave no private name.
TEST_P(OperationRaceTest, TheFileStaysWithTheReasonAndNothingIsLost) {
  const RaceCase& race = GetParam();
  const std::string kept = tree.write("t/a/photo.jpg", "the kept one");
  const std::string doomed = tree.write("t/b/photo.jpg", "the duplicate");
  // The record is taken before the hook is installed, so it describes the duplicate as it was.
  const ScannedFile scanned = testing::ScannedNow(doomed);
  tree.mkdir("target");
  // The hook lambda captures nothing, so its state travels through this stack object passed as
  // void*. The object lives until the act returns within this test body.
  struct Context {
    std::string kept, doomed;
    bool renameOver;
  } context{kept, doomed, race.keeperRenamedOver};
  files.SetBetweenCheckAndAct(
      [](void* c) {
        auto* context = static_cast<Context*>(c);
        if (context->renameOver) {
          std::filesystem::rename(context->kept, context->doomed);
        } else {
          std::filesystem::remove(context->doomed);
        }
      },
      &context);
  // Only the MoveByCopy case turns copying on; Remove never looks at it.
  files.SetMoveByCopy(race.act == Act::MoveByCopy);

  std::optional<FsError> error;
  switch (race.act) {
    case Act::Remove:
      if (auto r = files.RemoveFile(scanned, kToken); !r) error = r.error();
      break;
    case Act::Move:
    case Act::MoveByCopy:
      if (auto r = files.MoveFile(scanned, tree.path("target/photo.jpg"), kToken); !r) error = r.error();
      break;
  }
  // A race must always end in an error, never in success.
  ASSERT_TRUE(error);
  EXPECT_EQ(error->stay, race.keeperRenamedOver ? StayReason::ChangedSinceScan : StayReason::NoLongerThere)
      << error->doing << ": " << error->SystemText();
  EXPECT_EQ(error->path, doomed);
  if (race.keeperRenamedOver) {
    // The kept file's content now lives under the doomed name and must still be there, so the act
    // did not remove the file that took the scanned one's place.
    EXPECT_EQ(testing::readFile(doomed), "the kept one");
  }
  EXPECT_FALSE(std::filesystem::exists(tree.path("target/photo.jpg")));
  EXPECT_EQ(PrivateNamesBelow(tree.root()), std::vector<std::string>{});
}

// Six cases: each of the three acts against each of the two interferences.
INSTANTIATE_TEST_SUITE_P(
    Races, OperationRaceTest,
    ::testing::Values(RaceCase{"RemoveKeeperRenamedOver", Act::Remove, true},
                      RaceCase{"RemoveFileRemoved", Act::Remove, false},
                      RaceCase{"MoveKeeperRenamedOver", Act::Move, true},
                      RaceCase{"MoveFileRemoved", Act::Move, false},
                      RaceCase{"MoveByCopyKeeperRenamedOver", Act::MoveByCopy, true},
                      RaceCase{"MoveByCopyFileRemoved", Act::MoveByCopy, false}),
    [](const auto& info) { return std::string(info.param.label); });

// A move by copy out and back within one file system. Content of 300003 bytes, mode 0640 and a
// nanosecond mtime must survive both trips, and the id returned by the first move must match the
// target's stamp.
TEST(PosixFileOperationsOnlyTest, AMoveAcrossFileSystemsAndBackGivesTheSameFileBack) {
  testing::TempTree tree;
  PosixFileOperations files;
  files.SetMoveByCopy(true);
  const std::string original = tree.write("d/report.pdf", std::string(300000, 'r') + "end");
  ASSERT_EQ(::chmod(original.c_str(), 0640), 0);
  // For utimensat, times[0] is the access time and times[1] the modification time; only the mtime
  // is checked after the round trip.
  const struct timespec times[2] = {{1000, 0}, {1700000000, 123456789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, original.c_str(), times, 0), 0);
  const std::string content = testing::readFile(original);
  const std::string target = tree.mkdir("elsewhere") + "/report.pdf";

  const auto moved = files.MoveFile(testing::ScannedNow(original), target, kToken);
  ASSERT_TRUE(moved) << moved.error().doing << ": " << moved.error().SystemText();
  EXPECT_FALSE(std::filesystem::exists(original));
  // MoveFile's result is compared with a stamp of the file now under the new name.
  EXPECT_EQ(moved->id, StampOf(StatOf(target)).id);
  const auto back = files.MoveFile(testing::ScannedNow(target), original, "fedcba9876543210");
  ASSERT_TRUE(back);

  EXPECT_EQ(testing::readFile(original), content);
  const struct stat st = StatOf(original);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_mtim.tv_sec, 1700000000);
  EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_EQ(PrivateNamesBelow(tree.root()), std::vector<std::string>{});
}

// A file already under ".veltrix-copying-" plus the token blocks the move with EEXIST. That file
// is neither overwritten nor removed, the source stays, and the target is never created.
TEST(PosixFileOperationsOnlyTest, AMoveNeverTakesAPrivateNameThatIsAlreadyThere) {
  testing::TempTree tree;
  PosixFileOperations files;
  files.SetMoveByCopy(true);
  const std::string source = tree.write("d/a.txt", "a");
  const std::string waiting = tree.write("e/.veltrix-copying-" + std::string(kToken), "something waiting");
  const auto moved = files.MoveFile(testing::ScannedNow(source), tree.path("e/a.txt"), kToken);
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error().code, EEXIST);
  EXPECT_EQ(testing::readFile(waiting), "something waiting");
  EXPECT_EQ(testing::readFile(source), "a");
  EXPECT_FALSE(std::filesystem::exists(tree.path("e/a.txt")));
}

// Both files hold the same 7 bytes "picture" with mode 0640. Only the duplicate gets atime
// 1600000000 s + 5 ns and mtime 1650000000 s + 987654321 ns, so its saved metadata can be told
// from the keeper's.
class HardLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kept = tree.write("a/photo.jpg", "picture");
    duplicate = tree.write("b/photo.jpg", "picture");
    for (const std::string& path : {kept, duplicate}) ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const struct timespec times[2] = {{1600000000, 5}, {1650000000, 987654321}};
    ASSERT_EQ(::utimensat(AT_FDCWD, duplicate.c_str(), times, 0), 0);
  }
  testing::TempTree tree;
  PosixFileOperations files;
  std::string kept;
  std::string duplicate;
};

// ReplaceWithHardLink turns the duplicate's name into a link to the keeper (same inode), reports 7
// bytes freed and the duplicate's earlier metadata. RestoreOwnCopy then gives the name a separate
// file with the same content, mode and mtime, and leaves the keeper with a single link.
TEST_F(HardLinkTest, ALinkAndItsUndoGiveTheNameItsOwnIdenticalCopyBack) {
  const FileStamp duplicateBefore = StampOf(StatOf(duplicate));
  const auto linked = files.ReplaceWithHardLink(testing::ScannedNow(duplicate), testing::ScannedNow(kept), false, kToken);
  ASSERT_TRUE(linked) << linked.error().doing << ": " << linked.error().SystemText();
  EXPECT_EQ(linked->bytesFreed, 7);
  EXPECT_EQ(StatOf(duplicate).st_ino, StatOf(kept).st_ino);
  ASSERT_TRUE(linked->keeperNow);
  ASSERT_TRUE(linked->duplicateNow);
  EXPECT_EQ(linked->duplicateNow->id, linked->keeperNow->id);
  EXPECT_EQ(linked->before.mode, 0640u);
  EXPECT_EQ(linked->before.uid, ::getuid());
  // Times are saved in nanoseconds: 1650000000 × 10^9 + 987654321.
  EXPECT_EQ(linked->before.mtimeNs, 1650000000LL * 1'000'000'000 + 987654321);
  EXPECT_EQ(linked->before.atimeNs, 1600000000LL * 1'000'000'000 + 5);
  EXPECT_EQ(PrivateNamesBelow(tree.root()), std::vector<std::string>{});

  // RestoreOwnCopy is given the keeper's stamp after linking and the duplicate's saved metadata;
  // the next test shows that it refuses once the name no longer holds that file.
  const auto restored = files.RestoreOwnCopy(duplicate, *linked->keeperNow, linked->before, "fedcba9876543210");
  ASSERT_TRUE(restored) << restored.error().doing << ": " << restored.error().SystemText();
  const struct stat st = StatOf(duplicate);
  EXPECT_NE(st.st_ino, StatOf(kept).st_ino);
  EXPECT_EQ(StatOf(kept).st_nlink, 1u);
  EXPECT_EQ(testing::readFile(duplicate), "picture");
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_mtim.tv_sec, 1650000000);
  EXPECT_EQ(st.st_mtim.tv_nsec, 987654321);
  EXPECT_EQ(restored->id, StampOf(st).id);
  // The restored copy's mtime equals the one recorded before linking, not the time of restoring.
  EXPECT_EQ(restored->mtimeNs, duplicateBefore.mtimeNs);
  EXPECT_EQ(PrivateNamesBelow(tree.root()), std::vector<std::string>{});
}

// After linking, the name is given a new file with the same content, and restore refuses with
// ChangedSinceScan. Once the name is removed, restore refuses with NoLongerThere. Neither refusal
// leaves a private name.
TEST_F(HardLinkTest, OwnCopyIsGivenOnlyWhileTheNameIsStillTheLink) {
  const auto linked = files.ReplaceWithHardLink(testing::ScannedNow(duplicate), testing::ScannedNow(kept), false, kToken);
  ASSERT_TRUE(linked);
  // The name was given another file since: it stays as it is.
  std::filesystem::remove(duplicate);
  tree.write("b/photo.jpg", "picture");
  auto restored = files.RestoreOwnCopy(duplicate, *linked->keeperNow, linked->before, kToken);
  ASSERT_FALSE(restored);
  EXPECT_EQ(restored.error().stay, StayReason::ChangedSinceScan);
  std::filesystem::remove(duplicate);
  restored = files.RestoreOwnCopy(duplicate, *linked->keeperNow, linked->before, kToken);
  ASSERT_FALSE(restored);
  EXPECT_EQ(restored.error().stay, StayReason::NoLongerThere);
  EXPECT_EQ(PrivateNamesBelow(tree.root()), std::vector<std::string>{});
}

TEST_F(HardLinkTest, RefusalsCarryTheirReasons) {
  // Returns the StayReason of an expected refusal, or an empty optional when the call succeeded
  // against the expectation.
  const auto refusal = [&](const std::string& dup, const std::string& keep) {
    const auto result = files.ReplaceWithHardLink(testing::ScannedNow(dup), testing::ScannedNow(keep), false, kToken);
    EXPECT_FALSE(result);
    return result ? std::optional<StayReason>() : result.error().stay;
  };
  // A file is refused when it would be linked to itself.
  EXPECT_EQ(refusal(duplicate, duplicate), StayReason::SameFile);
  // A mode other than the keeper's 0640 is refused as OtherOwnerOrMode. The mode is then set back,
  // so the later cases test only their own change.
  ASSERT_EQ(::chmod(duplicate.c_str(), 0600), 0);
  EXPECT_EQ(refusal(duplicate, kept), StayReason::OtherOwnerOrMode);
  ASSERT_EQ(::chmod(duplicate.c_str(), 0640), 0);

  // The record is taken before the content changes, so the next call finds a mismatch.
  const ScannedFile scanned = testing::ScannedNow(duplicate);
  tree.write("b/photo.jpg", "changed");
  auto result = files.ReplaceWithHardLink(scanned, testing::ScannedNow(kept), false, kToken);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().stay, StayReason::ChangedSinceScan);
  std::filesystem::remove(duplicate);
  result = files.ReplaceWithHardLink(scanned, testing::ScannedNow(kept), false, kToken);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().stay, StayReason::NoLongerThere);
  // After all four refusals the keeper still has one link, so none of them made a link.
  EXPECT_EQ(StatOf(kept).st_nlink, 1u);
}

// Mounts a tmpfs inside the tree so the move crosses devices, and checks that the returned id
// reports another device. After the move back, content, mode 0604 and mtime must be unchanged. A
// hard link between the two file systems is then refused as OtherFileSystem.
TEST(PosixFileOperationsOnlyTest, AMoveToAnotherFileSystemAndBackAndALinkThatCantCrossIt) {
  if (::getuid() != 0) GTEST_SKIP() << "mounting needs root";
  testing::TempTree tree;
  PosixFileOperations files;
  const std::string top = tree.mkdir("mnt");
  if (::mount("veltrix-test", top.c_str(), "tmpfs", 0, nullptr) != 0) GTEST_SKIP() << std::strerror(errno);
  // The destructor detaches the mount even when an assertion ends the test early; MNT_DETACH
  // unmounts lazily even while the mount is busy.
  struct Unmount {
    std::string top;
    ~Unmount() { ::umount2(top.c_str(), MNT_DETACH); }
  } unmount{top};

  const std::string original = tree.write("d/report.pdf", "the report");
  ASSERT_EQ(::chmod(original.c_str(), 0604), 0);
  const struct stat before = StatOf(original);
  const std::string target = top + "/report.pdf";
  const auto moved = files.MoveFile(testing::ScannedNow(original), target, kToken);
  ASSERT_TRUE(moved) << moved.error().doing << ": " << moved.error().SystemText();
  EXPECT_NE(moved->id.device, static_cast<std::uint64_t>(before.st_dev));
  const auto back = files.MoveFile(testing::ScannedNow(target), original, "fedcba9876543210");
  ASSERT_TRUE(back);
  const struct stat after = StatOf(original);
  EXPECT_EQ(testing::readFile(original), "the report");
  EXPECT_EQ(after.st_mode & 07777, 0604u);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(PrivateNamesBelow(tree.root()), std::vector<std::string>{});

  // Writing below "mnt/" puts this file on the tmpfs, while original sits on the tree's own file
  // system.
  const std::string other = tree.write("mnt/report.pdf", "the report");
  ASSERT_EQ(::chmod(other.c_str(), 0604), 0);
  const auto linked = files.ReplaceWithHardLink(testing::ScannedNow(other), testing::ScannedNow(original), false, kToken);
  ASSERT_FALSE(linked);
  EXPECT_EQ(linked.error().stay, StayReason::OtherFileSystem);
}

// Passes on any file system. If sharing fails, the message must begin with the stated text and
// name the duplicate. Either way the duplicate keeps its content and its own inode, so the call
// never falls back to a hard link.
TEST(PosixFileOperationsOnlyTest, SharingExtentsWorksOrSaysTheFileSystemCantAndChangesNothing) {
  testing::TempTree tree;
  PosixFileOperations files;
  const std::string kept = tree.write("a/photo.jpg", std::string(8192, 'p'));
  const std::string duplicate = tree.write("b/photo.jpg", std::string(8192, 'p'));
  const auto shared = files.ShareExtents(testing::ScannedNow(duplicate), testing::ScannedNow(kept), false);
  if (!shared) {
    EXPECT_THAT(shared.error().doing, ::testing::StartsWith("this file system can't share extents"));
    EXPECT_EQ(shared.error().path, duplicate);
  }
  EXPECT_EQ(testing::readFile(duplicate), std::string(8192, 'p'));
  EXPECT_NE(StatOf(duplicate).st_ino, StatOf(kept).st_ino);
}

TEST(TemporaryName, NeverPushesANameOverNameMax) {
  // The temporary name is "." + name + ".tmp-" + 8 hex digits, here 0xabc as "00000abc": 1 + 8 + 5
  // + 8 = 22 characters.
  EXPECT_EQ(TemporaryNameFor("list.txt", 0xabc), ".list.txt.tmp-00000abc");
  const std::string longest(NAME_MAX, 'n');
  // A name already NAME_MAX long still yields a result of exactly NAME_MAX, so part of the name is
  // cut to make room for the suffix.
  EXPECT_EQ(TemporaryNameFor(longest, 1).size(), static_cast<std::size_t>(NAME_MAX));
  // Cut between characters: "\xC3\xA9" is one.
  std::string accented;
  while (accented.size() < NAME_MAX - 1) accented += "\xC3\xA9";
  const std::string cut = TemporaryNameFor(accented, 1);
  EXPECT_LE(cut.size(), static_cast<std::size_t>(NAME_MAX));
  EXPECT_TRUE(paths::IsValidUtf8(cut));
}

// The kinds of thing that may already sit at the write target.
enum class Target { Missing, Regular, LongName, Fifo, LinkToFifo };

class WriteToTargetTest : public ::testing::TestWithParam<Target> {
 protected:
  testing::TempTree tree;
};

// WriteToTarget returns an empty string on success and error text otherwise. Missing and regular
// targets end as regular files with the new content. A fifo, whether named directly or reached
// through a symlink, is written into, stays a fifo and delivers the content to a reader thread.
// For LinkToFifo the folder also holds the link, hence two entries.
TEST_P(WriteToTargetTest, RegularFilesAreReplacedAndEverythingElseWrittenInto) {
  std::string target = tree.path("list.txt");
  const std::string fifo = tree.path("list.fifo");
  switch (GetParam()) {
    case Target::Missing: break;
    case Target::Regular: tree.write("list.txt", "old content, longer than the new"); break;
    // A name already NAME_MAX long leaves no room for extra characters, so any temporary name must
    // be shortened.
    case Target::LongName: target = tree.write(std::string(NAME_MAX, 'n'), "old"); break;
    case Target::Fifo: target = fifo; break;
    case Target::LinkToFifo: std::filesystem::create_symlink(fifo, target); break;
  }
  const bool isFifo = GetParam() == Target::Fifo || GetParam() == Target::LinkToFifo;
  // The fifo is made after the switch, so the LinkToFifo symlink is created while it still points
  // at nothing.
  if (isFifo) {
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  }
  std::string fromFifo;
  // Opening a fifo for writing blocks until a reader opens it, so the reader runs on its own
  // thread started before the write; for other targets the thread does nothing.
  std::thread reader([&] {
    if (isFifo) fromFifo = testing::readFile(fifo);
  });
  EXPECT_EQ(WriteToTarget(target, "new"), "");
  reader.join();

  struct stat info {};
  // stat follows the link, so for LinkToFifo it sees the fifo.
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(S_ISFIFO(info.st_mode), isFifo);
  EXPECT_EQ(isFifo ? fromFifo : testing::readFile(target), "new");
  EXPECT_EQ(std::filesystem::is_symlink(target), GetParam() == Target::LinkToFifo);
  EXPECT_EQ(EntriesIn(tree.folder()), GetParam() == Target::LinkToFifo ? 2u : 1u);  // no temporary file left
}

INSTANTIATE_TEST_SUITE_P(Targets, WriteToTargetTest,
                         ::testing::Values(Target::Missing, Target::Regular, Target::LongName, Target::Fifo,
                                           Target::LinkToFifo));

// A symlink to nothing is refused with a message naming the missing target, and
// ReplaceFileAtomically refuses it too; a folder gives the system text "Is a directory". The two
// entries left are the link and the folder, so nothing was created.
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

// A name with no folder part resolves against the working directory: the first call creates the
// file, the second replaces it, and one entry remains. The working directory is restored before
// the checks run.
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
