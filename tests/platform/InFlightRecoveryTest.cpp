// Acts a crash interrupted, as they are found at the next start: each state
// an act can leave behind is made by hand with the act's private names and
// resolved. Nothing is ever removed unless the file it came from is verified
// in place, and a taken name is never replaced.

#include "platform/posix/PosixInFlightRecovery.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/posix/FolderHandle.h"
#include "platform/posix/TrashInfo.h"
#include "support/ScopedEnv.h"
#include "support/TempTree.h"

namespace veltrix::platform {
namespace {

namespace fs = std::filesystem;
using State = InFlightOutcome::State;

// Every act here uses this one token, so the private names the recovery looks for end in it, as
// Hidden builds them.
constexpr const char* kToken = "0123456789abcdef";

// Uses lstat, so a link is stamped as itself. If lstat fails, the failure is recorded with the
// path, and the stamp built from the zeroed stat is still returned.
FileStamp StampAt(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return StampOf(st);
}

/// Every ".veltrix-" name left anywhere below `root`.
std::vector<std::string> PrivateNamesBelow(const fs::path& root) {
  std::vector<std::string> found;
  // The iterator is recursive, so private names in nested folders, the trash folders included, are
  // found as well.
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // rfind with position 0 can only match at the start, so this is a prefix test on the file name
    // alone.
    if (entry.path().filename().string().rfind(".veltrix-", 0) == 0) found.push_back(entry.path().string());
  }
  return found;
}

class InFlightRecoveryTest : public ::testing::Test {
 protected:
  // For example, Hidden("d", "removing") gives "<tree>/d/.veltrix-removing-0123456789abcdef", the
  // name an interrupted delete would have left.
  std::string Hidden(const std::string& folder, const char* purpose) const {
    return tree.path(folder) + "/.veltrix-" + purpose + "-" + kToken;
  }
  // Points into data/Trash, which is where dataHome sends XDG_DATA_HOME, so the home trash lies
  // inside the temporary tree.
  std::string Trash(const std::string& part) const { return tree.path("data/Trash/" + part); }

  // Builds the act as the next start would read it. `target` stays empty unless given, and the
  // keeper fields are empty except where LinkRecoveryTest's SetUp fills them.
  InFlightOutcome Resolve(InFlightKind kind, const std::string& path, const FileStamp& stamp,
                          const std::string& target = {}) {
    InFlightAct act;
    act.kind = kind;
    act.path = path;
    act.stamp = stamp;
    act.target = target;
    act.token = kToken;
    act.keeper = keeper;
    act.keeperStamp = keeperStamp;
    return recovery.Resolve(act);
  }

  void ExpectNoPrivateNames() { EXPECT_EQ(PrivateNamesBelow(tree.root()), std::vector<std::string>{}); }

  testing::TempTree tree;
  // Declared after `tree`, so `tree` is already constructed when this member is initialised from
  // tree.path. Members are initialised in declaration order.
  testing::ScopedEnv dataHome{"XDG_DATA_HOME", tree.path("data")};
  PosixInFlightRecovery recovery;
  // Only LinkRecoveryTest sets keeper and keeperStamp. Every other test passes them empty.
  std::string keeper;
  FileStamp keeperStamp;
};

// --- delete ----------------------------------------------------------------

TEST_F(InFlightRecoveryTest, DeleteAClaimedNameGoesBackWhenItsNameIsFree) {
  const std::string file = tree.write("d/photo.jpg", "picture");
  // The stamp is taken before the claim. A rename keeps the inode and the times, so the hidden
  // file can still be verified against it.
  const FileStamp stamp = StampAt(file);
  fs::rename(file, Hidden("d", "removing"));

  // Nothing holds the name, so the claimed file is expected to return to it. The act counts as
  // NotDone, and the note is expected to say what happened.
  const auto outcome = Resolve(InFlightKind::Delete, file, stamp);
  EXPECT_EQ(outcome.state, State::NotDone) << outcome.note;
  EXPECT_EQ(testing::readFile(file), "picture");
  EXPECT_FALSE(outcome.note.empty());
  ExpectNoPrivateNames();
}

TEST_F(InFlightRecoveryTest, DeleteAClaimedNameWhoseNameIsTakenIsReportedAndKept) {
  const std::string file = tree.write("d/photo.jpg", "picture");
  const FileStamp stamp = StampAt(file);
  fs::rename(file, Hidden("d", "removing"));
  // A new file now holds the name. Putting the claimed file back would replace it, which must
  // never happen.
  tree.write("d/photo.jpg", "a new file under the name");

  const auto outcome = Resolve(InFlightKind::Delete, file, stamp);
  EXPECT_EQ(outcome.state, State::NeedsUser);
  // The note is expected to give the hidden path, so the user can find the kept file.
  EXPECT_NE(outcome.note.find(Hidden("d", "removing")), std::string::npos) << outcome.note;
  EXPECT_EQ(testing::readFile(file), "a new file under the name");
  EXPECT_EQ(testing::readFile(Hidden("d", "removing")), "picture");
}

TEST_F(InFlightRecoveryTest, DeleteAHalfMadeClaimByLinkLeavesTheFileUnderItsName) {
  const std::string file = tree.write("d/photo.jpg", "picture");
  const FileStamp stamp = StampAt(file);
  // A hard link instead of a rename gives both names the same inode, as a claim by link and unlink
  // cut between its steps would. Only the extra private name is expected to go.
  fs::create_hard_link(file, Hidden("d", "removing"));

  EXPECT_EQ(Resolve(InFlightKind::Delete, file, stamp).state, State::NotDone);
  EXPECT_EQ(testing::readFile(file), "picture");
  ExpectNoPrivateNames();
}

TEST_F(InFlightRecoveryTest, DeleteIsDoneWhenTheNameIsFreeAndNotDoneWhileTheFileIsThere) {
  const std::string file = tree.write("d/photo.jpg", "picture");
  const FileStamp stamp = StampAt(file);
  // With the file still at its name and no private name present, the delete is taken as not begun.
  // Once the name is gone, it is taken as done.
  EXPECT_EQ(Resolve(InFlightKind::Delete, file, stamp).state, State::NotDone);
  fs::remove(file);
  EXPECT_EQ(Resolve(InFlightKind::Delete, file, stamp).state, State::Done);
}

// --- move ------------------------------------------------------------------

class MoveRecoveryTest : public InFlightRecoveryTest {
 protected:
  void SetUp() override {
    source = tree.write("from/report.pdf", "the report");
    tree.mkdir("to");
    target = tree.path("to/report.pdf");
    stamp = StampAt(source);
  }
  /// A copy as a move across file systems makes it: same bytes and times, a new inode.
  void CopyTo(const std::string& path) {
    // The copy gets a new inode but the source's bytes, so only its identity differs from `stamp`.
    fs::copy_file(source, path);
    // Access time is left alone by UTIME_OMIT. The modification time splits stamp.mtimeNs into
    // seconds and nanoseconds, so 1'500'000'123 ns becomes {1, 500'000'123}.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {stamp.mtimeNs / 1'000'000'000, stamp.mtimeNs % 1'000'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
  std::string source;
  std::string target;
  FileStamp stamp;
};

TEST_F(MoveRecoveryTest, AnUnfinishedCopyGoesWhileTheSourceIsInPlace) {
  // A partial copy of "the report" sits under the copying name, and the source is untouched at its
  // name.
  tree.write("to/.veltrix-copying-" + std::string(kToken), "the rep");
  const auto outcome = Resolve(InFlightKind::Move, source, stamp, target);
  EXPECT_EQ(outcome.state, State::NotDone) << outcome.note;
  EXPECT_EQ(testing::readFile(source), "the report");
  EXPECT_FALSE(fs::exists(target));
  ExpectNoPrivateNames();
}

TEST_F(MoveRecoveryTest, AnUnfinishedCopyStaysWhenTheSourceIsNotVerified) {
  tree.write("to/.veltrix-copying-" + std::string(kToken), "the rep");
  // The source is rewritten with a different length, so it no longer matches `stamp`. The partial
  // copy is kept because the source cannot be verified in place.
  tree.write("from/report.pdf", "rewritten since, longer than before");
  const auto outcome = Resolve(InFlightKind::Move, source, stamp, target);
  EXPECT_EQ(outcome.state, State::NeedsUser);
  EXPECT_TRUE(fs::exists(Hidden("to", "copying")));
}

TEST_F(MoveRecoveryTest, ACompleteCopyWithTheSourceClaimedIsFinished) {
  // A full copy at the target with the source claimed: recovery is expected to finish the move by
  // removing the claimed source.
  CopyTo(target);
  fs::rename(source, Hidden("from", "removing"));
  const auto outcome = Resolve(InFlightKind::Move, source, stamp, target);
  EXPECT_EQ(outcome.state, State::Done) << outcome.note;
  EXPECT_EQ(outcome.to, target);
  ASSERT_TRUE(outcome.result);
  // The result carries the copy's inode, not the source's, because CopyTo made a new one.
  EXPECT_EQ(outcome.result->id, StampAt(target).id);
  EXPECT_EQ(testing::readFile(target), "the report");
  EXPECT_FALSE(fs::exists(source));
  ExpectNoPrivateNames();
}

TEST_F(MoveRecoveryTest, AClaimedSourceWhoseCopyDiffersGoesBack) {
  // Both strings are 10 bytes long, so size alone cannot tell them apart. Only a byte comparison
  // shows this is not the copy.
  tree.write("to/report.pdf", "the rep0rt");  // same size, other bytes: not our copy
  fs::rename(source, Hidden("from", "removing"));
  const auto outcome = Resolve(InFlightKind::Move, source, stamp, target);
  EXPECT_EQ(outcome.state, State::NotDone) << outcome.note;
  EXPECT_EQ(testing::readFile(source), "the report");
  EXPECT_EQ(testing::readFile(target), "the rep0rt");
  ExpectNoPrivateNames();
}

TEST_F(MoveRecoveryTest, ACompleteCopyBesideAnUntouchedSourceGoes) {
  // The copy is complete, but the source was never claimed. The act is taken as not done, and the
  // copy at the target is expected to go.
  CopyTo(target);
  const auto outcome = Resolve(InFlightKind::Move, source, stamp, target);
  EXPECT_EQ(outcome.state, State::NotDone) << outcome.note;
  EXPECT_EQ(testing::readFile(source), "the report");
  EXPECT_FALSE(fs::exists(target));
}

TEST_F(MoveRecoveryTest, ACopyHalfPutInPlaceByLinkAndUnlinkGoesWithItsTemporaryName) {
  // The copy is linked to the target but its temporary name was never unlinked. Both names are
  // expected to go, and the source stays.
  CopyTo(Hidden("to", "copying"));
  fs::create_hard_link(Hidden("to", "copying"), target);
  const auto outcome = Resolve(InFlightKind::Move, source, stamp, target);
  EXPECT_EQ(outcome.state, State::NotDone) << outcome.note;
  EXPECT_EQ(testing::readFile(source), "the report");
  EXPECT_FALSE(fs::exists(target));
  ExpectNoPrivateNames();
}

TEST_F(MoveRecoveryTest, ARenameOrAHalfDoneLinkAndUnlinkIsDone) {
  // Both names lead to the source's inode, so the target already is the file in `stamp`.
  fs::create_hard_link(source, target);  // link made, old name not yet removed
  auto outcome = Resolve(InFlightKind::Move, source, stamp, target);
  EXPECT_EQ(outcome.state, State::Done) << outcome.note;
  EXPECT_FALSE(fs::exists(source));
  EXPECT_EQ(testing::readFile(target), "the report");
  // This time only the target is left, with the stamped inode, which is what a finished rename
  // looks like.
  outcome = Resolve(InFlightKind::Move, source, stamp, target);  // once more: a plain rename
  EXPECT_EQ(outcome.state, State::Done);
  EXPECT_EQ(outcome.to, target);
}

TEST_F(MoveRecoveryTest, AMoveBackIsAMoveTheOtherWay) {
  // The file lies at the target; the undo copies it back to its old place.
  fs::rename(source, target);
  // The rename kept the inode and times, so this is the stamp the undo starts from.
  const FileStamp atTarget = StampAt(target);
  fs::copy_file(target, source);
  const struct timespec times[2] = {{0, UTIME_OMIT},
                                    {atTarget.mtimeNs / 1'000'000'000, atTarget.mtimeNs % 1'000'000'000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);
  // The file at the target is claimed after the copy back was made, so the move back has passed
  // its copy step.
  fs::rename(target, Hidden("to", "removing"));

  // For MoveBack, `path` is the place the file returns to and `target` the place it lay, with the
  // stamp it had there. `to` is therefore expected to be `source`.
  const auto outcome = Resolve(InFlightKind::MoveBack, source, atTarget, target);
  EXPECT_EQ(outcome.state, State::Done) << outcome.note;
  EXPECT_EQ(outcome.to, source);
  EXPECT_EQ(testing::readFile(source), "the report");
  EXPECT_FALSE(fs::exists(target));
  ExpectNoPrivateNames();
}

// --- hard link -------------------------------------------------------------

class LinkRecoveryTest : public InFlightRecoveryTest {
 protected:
  void SetUp() override {
    // Two files with equal content in separate folders. `keeper` stays, and `duplicate` is the
    // file a hard link to the keeper replaces.
    keeper = tree.write("a/photo.jpg", "picture");
    duplicate = tree.write("b/photo.jpg", "picture");
    keeperStamp = StampAt(keeper);
    stamp = StampAt(duplicate);
  }
  std::string duplicate;
  FileStamp stamp;
};

TEST_F(LinkRecoveryTest, ALinkBeforeTheSwapGoesWhileTheKeptFileIsInPlace) {
  // The link to the keeper was made under the private name, but the swap never happened. The link
  // name is expected to go, leaving the keeper one name and the duplicate its own inode.
  fs::create_hard_link(keeper, Hidden("b", "linking"));
  const auto outcome = Resolve(InFlightKind::Hardlink, duplicate, stamp);
  EXPECT_EQ(outcome.state, State::NotDone) << outcome.note;
  EXPECT_EQ(StampAt(duplicate).id, stamp.id);
  EXPECT_EQ(fs::hard_link_count(keeper), 1u);
  ExpectNoPrivateNames();
}

TEST_F(LinkRecoveryTest, AfterTheSwapTheDuplicatesOldCopyGoesAndTheLinkIsDone) {
  // Swap done: the duplicate's old inode sits under the linking name, and its name now leads to
  // the keeper.
  fs::rename(duplicate, Hidden("b", "linking"));
  fs::create_hard_link(keeper, duplicate);
  const auto outcome = Resolve(InFlightKind::Hardlink, duplicate, stamp);
  EXPECT_EQ(outcome.state, State::Done) << outcome.note;
  EXPECT_EQ(StampAt(duplicate).id, keeperStamp.id);
  ASSERT_TRUE(outcome.result);
  EXPECT_EQ(outcome.result->id, keeperStamp.id);
  ExpectNoPrivateNames();
}

TEST_F(LinkRecoveryTest, ALinkingNameHoldingAnotherFileIsReported) {
  // The linking name holds a file that is neither of the two, so nothing is removed and the user
  // is asked.
  tree.write("b/.veltrix-linking-" + std::string(kToken), "not ours");
  const auto outcome = Resolve(InFlightKind::Hardlink, duplicate, stamp);
  EXPECT_EQ(outcome.state, State::NeedsUser);
  EXPECT_EQ(testing::readFile(Hidden("b", "linking")), "not ours");
}

TEST_F(LinkRecoveryTest, OwnCopyBeforeTheSwapLosesItsUnfinishedCopy) {
  fs::remove(duplicate);
  fs::create_hard_link(keeper, duplicate);  // the state a hard link left
  // A partial copy under the copying name, not yet swapped in. It is expected to go, and the name
  // stays linked to the keeper.
  tree.write("b/.veltrix-copying-" + std::string(kToken), "pic");
  // The stamp given is the keeper's, the file the name led to when the restore began.
  const auto outcome = Resolve(InFlightKind::RestoreOwnCopy, duplicate, StampAt(keeper));
  EXPECT_EQ(outcome.state, State::NotDone) << outcome.note;
  EXPECT_EQ(StampAt(duplicate).id, keeperStamp.id);
  ExpectNoPrivateNames();
}

TEST_F(LinkRecoveryTest, OwnCopyAfterTheSwapLosesTheExtraNameOfTheKeptFile) {
  // The duplicate still has its own inode at its name. Only the keeper's extra private name is
  // expected to go, which brings its link count back to 1.
  fs::create_hard_link(keeper, Hidden("b", "copying"));  // swapped out: the link
  const FileStamp linkedTo = StampAt(keeper);
  const auto outcome = Resolve(InFlightKind::RestoreOwnCopy, duplicate, linkedTo);
  EXPECT_EQ(outcome.state, State::Done) << outcome.note;
  EXPECT_EQ(StampAt(duplicate).id, stamp.id);
  EXPECT_EQ(fs::hard_link_count(keeper), 1u);
  ExpectNoPrivateNames();
}

// --- trash -----------------------------------------------------------------

class TrashRecoveryTest : public InFlightRecoveryTest {
 protected:
  void SetUp() override {
    file = tree.write("d/notes.txt", "notes");
    stamp = StampAt(file);
    // Both trash folders exist ahead of time, as a trash in use would have them.
    tree.mkdir("data/Trash/files");
    tree.mkdir("data/Trash/info");
  }
  std::string file;
  FileStamp stamp;
};

TEST_F(TrashRecoveryTest, AnInfoWhoseFileNeverArrivedGoesWhileTheFileIsInPlace) {
  // Three info files are set up: one for this path, one claimed but left empty, and one for
  // another path. With the file still in place, the first two are expected to go and the third to
  // stay.
  tree.write("data/Trash/info/notes.txt.trashinfo", TrashInfoText(file, 0));
  tree.write("data/Trash/info/notes.txt.2.trashinfo", "");  // claimed, not yet written
  tree.write("data/Trash/info/notes.txt.3.trashinfo", TrashInfoText("/elsewhere/notes.txt", 0));
  const auto outcome = Resolve(InFlightKind::Trash, file, stamp);
  EXPECT_EQ(outcome.state, State::NotDone) << outcome.note;
  EXPECT_FALSE(fs::exists(Trash("info/notes.txt.trashinfo")));
  EXPECT_FALSE(fs::exists(Trash("info/notes.txt.2.trashinfo")));
  EXPECT_TRUE(fs::exists(Trash("info/notes.txt.3.trashinfo")));  // another file's entry
  EXPECT_EQ(testing::readFile(file), "notes");
}

TEST_F(TrashRecoveryTest, AFileInTheTrashIsDoneAndGetsItsInfoWhenItHasNone) {
  // Another file already holds "notes.txt" in the trash, so the moved file lies at "notes.txt.2".
  // Recovery is expected to find it there and write its missing info.
  tree.write("data/Trash/files/notes.txt", "someone else's notes");
  const std::string entry = Trash("files/notes.txt.2");
  fs::rename(file, entry);
  auto outcome = Resolve(InFlightKind::Trash, file, stamp);
  EXPECT_EQ(outcome.state, State::Done) << outcome.note;
  EXPECT_EQ(outcome.to, entry);
  // The info file's Path line carries the original path percent-encoded, as the freedesktop trash
  // layout uses.
  EXPECT_NE(testing::readFile(Trash("info/notes.txt.2.trashinfo")).find("\nPath=" + PercentEncodePath(file) + "\n"),
            std::string::npos);
  ASSERT_TRUE(outcome.result);
  EXPECT_EQ(outcome.result->id, stamp.id);
  // Resolved again, the entry is found as it is.
  outcome = Resolve(InFlightKind::Trash, file, stamp);
  EXPECT_EQ(outcome.state, State::Done);
}

TEST_F(TrashRecoveryTest, AFileUnderItsTaggedNameIsFound) {
  // The tagged name is built from the first 8 characters of the token, and the entry is expected
  // to be found under it.
  const std::string entry = Trash("files/" + TrashTaggedName("notes.txt", std::string(kToken).substr(0, 8)));
  fs::rename(file, entry);
  tree.write("data/Trash/info/" + fs::path(entry).filename().string() + ".trashinfo", TrashInfoText(file, 0));
  const auto outcome = Resolve(InFlightKind::Trash, file, stamp);
  EXPECT_EQ(outcome.state, State::Done) << outcome.note;
  EXPECT_EQ(outcome.to, entry);
}

TEST_F(TrashRecoveryTest, AFileNeitherInPlaceNorInTheTrashIsReported) {
  // The file is gone from its place and nothing is in the trash, so where it went cannot be known.
  fs::remove(file);
  EXPECT_EQ(Resolve(InFlightKind::Trash, file, stamp).state, State::NeedsUser);
}

TEST_F(TrashRecoveryTest, ARestoreThatMovedTheFileBackLosesTheInfo) {
  const std::string entry = Trash("files/notes.txt");
  tree.write("data/Trash/info/notes.txt.trashinfo", TrashInfoText(file, 0));
  // Still in the trash: not done.
  fs::rename(file, entry);
  // `target` is the trash entry the restore takes the file from. While the file is still there,
  // the restore is not done.
  auto outcome = Resolve(InFlightKind::RestoreFromTrash, file, stamp, entry);
  EXPECT_EQ(outcome.state, State::NotDone) << outcome.note;
  // Back in place, its information left behind: finished.
  fs::rename(entry, file);
  // The file is back at its name with its info left behind, so finishing means removing that info.
  outcome = Resolve(InFlightKind::RestoreFromTrash, file, stamp, entry);
  EXPECT_EQ(outcome.state, State::Done) << outcome.note;
  EXPECT_EQ(outcome.to, file);
  EXPECT_FALSE(fs::exists(Trash("info/notes.txt.trashinfo")));
}

TEST_F(TrashRecoveryTest, ARestoreWhoseNameIsTakenAndEntryGoneIsReported) {
  const std::string entry = Trash("files/notes.txt");
  fs::remove(file);
  // Another file holds the name and the entry never existed, so nothing is touched and the user is
  // asked.
  tree.write("d/notes.txt", "another file");
  const auto outcome = Resolve(InFlightKind::RestoreFromTrash, file, stamp, entry);
  EXPECT_EQ(outcome.state, State::NeedsUser);
  EXPECT_EQ(testing::readFile(file), "another file");
}

TEST_F(InFlightRecoveryTest, ReflinkHasNothingToResolveAndABadTagTouchesNothing) {
  const std::string file = tree.write("d/photo.jpg", "picture");
  // A reflink leaves no private name, so resolving it only reports NotDone.
  EXPECT_EQ(Resolve(InFlightKind::Reflink, file, StampAt(file)).state, State::NotDone);
  InFlightAct act;
  act.kind = InFlightKind::Delete;
  act.path = file;
  // A token with ".." and separators cannot form a private name inside the folder. The act is
  // refused as NeedsUser, and the file is left in place.
  act.token = "../../etc";
  EXPECT_EQ(recovery.Resolve(act).state, State::NeedsUser);
  EXPECT_TRUE(fs::exists(file));
}

}  // namespace
}  // namespace veltrix::platform
