/*
 * Tests PosixTrash, which moves a scanned file into a trash folder laid out as files/ plus
 * info/<name>.trashinfo, with a percent-encoded Path= and a DeletionDate, and can restore it. The
 * fixture points XDG_DATA_HOME into the temporary tree, so the home trash lives there. Cases cover
 * name collisions, handled with numbered and token-tagged names, NAME_MAX limits and non-UTF-8
 * names. They also cover refusals when the file or a folder on its path changed after its record
 * was taken, races injected through SetBetweenCheckAndAct, and, as root only, the per-mount
 * trashes .Trash/<uid> and .Trash-<uid>.
 */
#include "platform/posix/PosixTrash.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <vector>
#include <string>

#include <fmt/format.h>

#include "paths/PathHelpers.h"
#include "platform/posix/FolderHandle.h"
#include "platform/posix/ScannedFileAccess.h"
#include "platform/posix/TrashInfo.h"
#include "support/ScopedEnv.h"
#include "support/TempTree.h"

namespace veltrix::platform {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;

/// Decodes "%XX" escapes, the way a reader of the trash restores Path=.
std::string PercentDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A '%' is decoded only when two more characters follow: "a%20b" gives "a b", while a trailing
    // "%4" stays as written.
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

/// The value of `key` in a .trashinfo, as written.
std::string InfoValue(const std::string& infoFile, const std::string& key) {
  const std::string text = testing::readFile(infoFile);
  // The key is searched right after a newline, so text in a value that merely contains "key=" is
  // not taken for it, and a key on the very first line is not found. A missing key gives an empty
  // string.
  const std::size_t start = text.find("\n" + key + "=");
  if (start == std::string::npos) return {};
  // Skips the newline, the key and the "=", hence the 2.
  const std::size_t from = start + key.size() + 2;
  // If no newline follows, the length passed to substr exceeds what is left, and substr returns
  // the rest of the text.
  return text.substr(from, text.find('\n', from) - from);
}

/// The trash's info file for a file it holds under `trashedAs`.
std::string InfoFileOf(const std::string& trashedAs) {
  const fs::path entry(trashedAs);
  // <trash>/files/<name> maps to <trash>/info/<name>.trashinfo: two steps up reach the trash
  // folder.
  return (entry.parent_path().parent_path() / "info" / entry.filename()).string() + ".trashinfo";
}

/// What the scan records for `path` when it searched `root` (ending in "/").
ScanRecord RecordUnder(const std::string& root, const std::string& path) {
  struct stat rootStat {};
  struct stat fileStat {};
  EXPECT_EQ(::stat(root.c_str(), &rootStat), 0);
  EXPECT_EQ(::lstat(path.c_str(), &fileStat), 0);
  ScanRecord record;
  // rootLength counts the trailing "/", so it marks where the part below the searched folder
  // begins. Together with the root's id, this lets the trash tell when the search folder was
  // swapped.
  record.rootLength = static_cast<std::uint32_t>(root.size());
  record.root = StampOf(rootStat).id;
  record.stamp = StampOf(fileStat);
  return record;
}

class PosixTrashTest : public ::testing::Test {
 protected:
  std::string dataHome() const { return tree.path("data"); }
  std::string homeTrash() const { return dataHome() + "/Trash"; }

  /// Takes the file's record now and trashes it.
  bool TrashNow(const std::string& path, std::string* trashedAs = nullptr) {
    // A file whose record cannot be taken returns false without any trash call.
    const auto record = RecordNow(path);
    if (!record) return false;
    const auto result = trash.MoveToTrash(ScannedFile{path, *record}, NextToken());
    // trashedAs is set only on success and only when a pointer was given.
    if (result && trashedAs != nullptr) *trashedAs = result->path;
    return result.ok();
  }

  /// A fresh token for each act, as the journal gives them.
  std::string NextToken() { return fmt::format("{:016x}", 0x5eed0000 + ++tokens); }

  ScannedFile ScannedNowIn(const std::string& path) {
    const auto record = RecordNow(path);
    // Falls back to a default ScanRecord instead of failing here when the record cannot be taken.
    return {path, record ? *record : ScanRecord{}};
  }

  int tokens = 0;

  // The trash counts as empty when files/ and info/ are each missing or hold nothing.
  bool HomeTrashIsEmpty() const {
    for (const char* part : {"/files", "/info"}) {
      if (fs::exists(homeTrash() + part) && !fs::is_empty(homeTrash() + part)) return false;
    }
    return true;
  }

  testing::TempTree tree;
  // Declared after tree because its initializer calls tree.path, and members are initialized in
  // declaration order.
  ScopedEnv dataVariable{"XDG_DATA_HOME", tree.path("data")};
  PosixTrash trash;
};

// With HOME set and XDG_DATA_HOME empty, the data folder becomes HOME/.local/share. Trashing
// creates .local, .local/share and Trash with owner-only rwx, stores the file under its own name
// and writes its absolute path with the space as %20.
TEST_F(PosixTrashTest, FreshHomeGetsAPrivateDataFolderAndTrash) {
  const std::string home = tree.mkdir("home");
  const std::string file = tree.write("files/doomed file.txt", "bye");
  ScopedEnv homeVariable("HOME", home);
  ScopedEnv unsetData("XDG_DATA_HOME", "");
  ASSERT_EQ(XdgDataHome(), home + "/.local/share");

  std::string trashedAs;
  ASSERT_TRUE(TrashNow(file, &trashedAs));
  const std::string trashFolder = home + "/.local/share/Trash";
  EXPECT_EQ(trashedAs, trashFolder + "/files/doomed file.txt");
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(testing::readFile(trashedAs), "bye");
  EXPECT_EQ(InfoValue(trashFolder + "/info/doomed file.txt.trashinfo", "Path"),
            tree.root().string() + "/files/doomed%20file.txt");
  for (const std::string& folder : {home + "/.local", home + "/.local/share", trashFolder}) {
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << folder;
  }
}

TEST_F(PosixTrashTest, ANameThatIsNotUtf8KeepsItsBytesAndReplacesNothing) {
  // The byte 0xE9 here is not valid UTF-8.
  const std::string name = "caf\xE9 notes.txt";
  const std::string file = tree.write("files/" + name, "old notes");
  // The name is already taken in the trash, so the new entry must become name + ".2", and the
  // earlier one stays untouched.
  const std::string taken = tree.write("data/Trash/files/" + name, "an earlier one");

  std::string trashedAs;
  ASSERT_TRUE(TrashNow(file, &trashedAs));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(testing::readFile(taken), "an earlier one");
  EXPECT_EQ(trashedAs, homeTrash() + "/files/" + name + ".2");
  EXPECT_EQ(testing::readFile(trashedAs), "old notes");
  // Path= keeps the raw byte, escaped as %E9, instead of replacing or dropping it.
  EXPECT_EQ(InfoValue(InfoFileOf(trashedAs), "Path"), tree.root().string() + "/files/caf%E9%20notes.txt");
  // Only the shape of DeletionDate is checked: 19 characters for a date and a time to the second,
  // with no zone.
  EXPECT_EQ(InfoValue(InfoFileOf(trashedAs), "DeletionDate").size(), std::string("2024-01-31T12:00:00").size());
}

/// Names the trash must carry whole in Path=, however long or odd.
struct NameCase {
  const char* label;
  std::string name;
};

class TrashedNameTest : public PosixTrashTest, public ::testing::WithParamInterface<NameCase> {};

// Each name is trashed twice from different folders, so the second entry must take another trash
// name. Path= must decode to the full original path, the trash name plus ".trashinfo" must fit
// NAME_MAX, and the trash name must be valid UTF-8 exactly when the original is.
TEST_P(TrashedNameTest, PathDecodesToTheOriginalAndTheTrashNameFits) {
  const std::string& name = GetParam().name;
  // The same name twice: the second needs a numbered trash name.
  for (const char* folder : {"one/", "two/"}) {
    const std::string file = tree.write(folder + name, folder);
    std::string trashedAs;
    ASSERT_TRUE(TrashNow(file, &trashedAs)) << folder;
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(testing::readFile(trashedAs), folder);
    EXPECT_EQ(PercentDecoded(InfoValue(InfoFileOf(trashedAs), "Path")), file);
    const std::string trashName = fs::path(trashedAs).filename().string();
    EXPECT_LE(trashName.size() + std::string(".trashinfo").size(), static_cast<std::size_t>(NAME_MAX));
    EXPECT_EQ(paths::IsValidUtf8(trashName), paths::IsValidUtf8(name));
    // Only the first entry is checked for the extension; the second may be a numbered name such as
    // "x.txt.2".
    if (folder == std::string("one/")) {
      EXPECT_EQ(paths::NameExtension(trashName), paths::NameExtension(name));
    }
  }
}

std::string Repeated(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// The last three names are each 255 bytes (251 + 4, 83 × 3 + 6, and 255 lone bytes), so adding
// ".trashinfo" forces the trash name to be shortened, in the last case without any UTF-8 to cut
// at.
INSTANTIATE_TEST_SUITE_P(
    Names, TrashedNameTest,
    ::testing::Values(NameCase{"PercentAndSpaces", "100%20off and 50% more.txt"},
                      NameCase{"Ascii255", Repeated("a", 251) + ".txt"},
                      NameCase{"Cjk255", Repeated("\xE6\x96\x87", 83) + "ab.txt" /* 249 + 6 bytes */},
                      NameCase{"NotUtf8At255", Repeated("\xE9", 255)}),
    [](const auto& info) { return std::string(info.param.label); });

// The record is taken, and then the content changes to a longer text, so its size differs. The act
// must refuse with ChangedSinceScan, keep the new content in place and leave the trash empty.
TEST_F(PosixTrashTest, AFileChangedSinceItsRecordStaysWhereItIs) {
  const std::string file = tree.write("files/report.txt", "first");
  const auto record = RecordNow(file);
  ASSERT_TRUE(record);
  tree.write("files/report.txt", "second, longer");

  const auto result = trash.MoveToTrash(ScannedFile{file, *record}, NextToken());
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().stay, StayReason::ChangedSinceScan);
  EXPECT_EQ(testing::readFile(file), "second, longer");
  EXPECT_TRUE(HomeTrashIsEmpty());
}

// A file removed after its record was taken is refused as NoLongerThere, with nothing in the
// trash.
TEST_F(PosixTrashTest, AFileGoneSinceItsRecordIsNoLongerThere) {
  const std::string file = tree.write("files/gone.txt", "x");
  const auto record = RecordNow(file);
  ASSERT_TRUE(record);
  fs::remove(file);
  const auto result = trash.MoveToTrash(ScannedFile{file, *record}, NextToken());
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().stay, StayReason::NoLongerThere);
  EXPECT_TRUE(HomeTrashIsEmpty());
}

// Folder b becomes a symlink to a, so the scanned path now leads to the kept file with identical
// content. The trash must refuse, and must not follow the link and trash the kept copy.
TEST_F(PosixTrashTest, AFolderReplacedByALinkToTheKeptCopyTouchesNothing) {
  const std::string root = tree.mkdir("t") + "/";
  const std::string kept = tree.write("t/a/photo.jpg", "same");
  const std::string doomed = tree.write("t/b/photo.jpg", "same");
  const ScanRecord record = RecordUnder(root, doomed);
  fs::remove_all(tree.path("t/b"));
  fs::create_directory_symlink("a", tree.path("t/b"));

  const auto result = trash.MoveToTrash(ScannedFile{doomed, record}, NextToken());
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().stay, StayReason::ChangedSinceScan);  // a skip, not "Not a directory"
  EXPECT_EQ(testing::readFile(kept), "same");
  EXPECT_TRUE(HomeTrashIsEmpty());
}

// Every one of 5000 files with the same name gets its own trash entry and info file. The plain
// name and .2 to .9 are used before any tagged name, .10 never appears, and every tagged entry
// keeps ".gz".
TEST_F(PosixTrashTest, FiveThousandFilesOfOneNameAllReachTheTrash) {
  constexpr int kFiles = 5000;
  const std::string name = "changelog.Debian.gz";
  std::vector<std::string> files;
  for (int i = 0; i < kFiles; ++i) files.push_back(tree.write("doc/p" + std::to_string(i) + "/" + name, "same"));

  std::set<std::string> entries;
  for (const std::string& file : files) {
    std::string trashedAs;
    ASSERT_TRUE(TrashNow(file, &trashedAs)) << file;
    ASSERT_FALSE(fs::exists(file));
    ASSERT_TRUE(entries.insert(fs::path(trashedAs).filename().string()).second) << trashedAs;
    ASSERT_TRUE(fs::exists(InfoFileOf(trashedAs))) << trashedAs;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(homeTrash() + "/files"), fs::directory_iterator{}), kFiles);
  EXPECT_EQ(std::distance(fs::directory_iterator(homeTrash() + "/info"), fs::directory_iterator{}), kFiles);
  // The plain name and .2 to .9 first, then names that keep the extension.
  for (const char* numbered : {"changelog.Debian.gz", "changelog.Debian.gz.2", "changelog.Debian.gz.9"}) {
    EXPECT_EQ(entries.count(numbered), 1u) << numbered;
  }
  EXPECT_EQ(entries.count("changelog.Debian.gz.10"), 0u);
  for (const std::string& entry : entries) {
    if (entry.rfind(name, 0) != 0) {
      EXPECT_EQ(paths::NameExtension(entry), ".gz") << entry;
    }
  }
}

TEST(TrashEntryNames, TaggedNamesKeepTheExtensionAndFitWithTheirInfoEnding) {
  // The tag goes before the last extension, or at the end when there is none.
  EXPECT_EQ(TrashTaggedName("report.pdf", "0123abcd"), "report.0123abcd.pdf");
  EXPECT_EQ(TrashTaggedName("README", "0123abcd"), "README.0123abcd");
  // 251 'n' characters plus ".txt" make 255 bytes.
  const std::string longName = std::string(260, 'n').substr(0, 251) + ".txt";
  const std::string tagged = TrashTaggedName(longName, "0123abcd");
  EXPECT_LE(tagged.size() + kTrashInfoEnding.size(), static_cast<std::size_t>(NAME_MAX));
  // After shortening, the last 13 characters are still ".0123abcd.txt", so the cut falls in the
  // name part only.
  EXPECT_EQ(tagged.substr(tagged.size() - 13), ".0123abcd.txt");
  const auto names = TrashEntryCandidates("a.txt", "0123456789abcdef");
  // Twelve candidates: index 0 is the plain name, 1 to 8 are ".2" to ".9", 9 carries the token's
  // first 8 characters, and 10 carries the whole token.
  ASSERT_EQ(names.size(), 12u);
  EXPECT_EQ(names[0], "a.txt");
  EXPECT_EQ(names[8], "a.txt.9");
  EXPECT_EQ(names[9], "a.01234567.txt");
  EXPECT_EQ(names[10], "a.0123456789abcdef.txt");
}

// An entry in files/ without an info file still blocks its name: the orphan is left as it is, and
// the new file becomes a.txt.2.
TEST_F(PosixTrashTest, AnEntryWithoutItsInfoFileKeepsItsNameAndTheNextIsTaken) {
  const std::string file = tree.write("files/a.txt", "mine");
  const std::string orphan = tree.write("data/Trash/files/a.txt", "someone's");
  std::string trashedAs;
  ASSERT_TRUE(TrashNow(file, &trashedAs));
  EXPECT_EQ(trashedAs, homeTrash() + "/files/a.txt.2");
  EXPECT_EQ(testing::readFile(orphan), "someone's");
  EXPECT_FALSE(fs::exists(homeTrash() + "/info/a.txt.trashinfo"));  // the claim went with the failed try
}

/// What happens to the file between the check and the move into the trash.
struct RaceCase {
  const char* label;
  // Runs inside the trash's hook, between its check and its move.
  std::function<void(testing::TempTree&)> meanwhile;
  StayReason reason;
  const char* contentAfter;  // what the scanned file's name holds afterwards; nullptr: nothing
};

class TrashRaceTest : public PosixTrashTest, public ::testing::WithParamInterface<RaceCase> {};

// The record is taken under the search folder t/. The hook then either renames the kept file over
// the duplicate or removes it. Error code 0 shows that the refusal is a stay reason and not a
// system failure. The name's content afterwards must match the case, and the trash must stay
// empty.
TEST_P(TrashRaceTest, AFileSwappedOrGoneAtTheMomentOfTheMoveStaysWithItsReason) {
  const std::string kept = tree.write("t/a/photo.jpg", "the kept one");
  const std::string doomed = tree.write("t/b/photo.jpg", "the duplicate");
  const ScanRecord record = RecordUnder(tree.path("t/"), doomed);
  // The hook lambda captures nothing, so the tree and the case reach it through this object passed
  // as void*.
  struct Context {
    testing::TempTree* tree;
    const RaceCase* race;
  } context{&tree, &GetParam()};
  trash.SetBetweenCheckAndAct([](void* c) {
    auto* context = static_cast<Context*>(c);
    context->race->meanwhile(*context->tree);
  }, &context);

  const auto result = trash.MoveToTrash(ScannedFile{doomed, record}, NextToken());
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().stay, GetParam().reason);
  EXPECT_EQ(result.error().code, 0);
  EXPECT_EQ(result.error().path, doomed);
  if (GetParam().contentAfter != nullptr) {
    EXPECT_EQ(testing::readFile(doomed), GetParam().contentAfter);
  } else {
    EXPECT_FALSE(fs::exists(doomed));
  }
  EXPECT_TRUE(HomeTrashIsEmpty());
  (void)kept;
}

INSTANTIATE_TEST_SUITE_P(
    Races, TrashRaceTest,
    ::testing::Values(
        RaceCase{"KeeperRenamedOverTheDuplicate",
                 [](testing::TempTree& t) { fs::rename(t.path("t/a/photo.jpg"), t.path("t/b/photo.jpg")); },
                 StayReason::ChangedSinceScan, "the kept one"},
        RaceCase{"DuplicateRemoved", [](testing::TempTree& t) { fs::remove(t.path("t/b/photo.jpg")); },
                 StayReason::NoLongerThere, nullptr}),
    [](const auto& info) { return std::string(info.param.label); });

/// A search folder, or a folder below it, that is no longer the folder the scan walked.
struct SwapCase {
  const char* label;
  std::function<void(testing::TempTree&)> swap;
  StayReason reason;
};

class SwappedFolderTest : public PosixTrashTest, public ::testing::WithParamInterface<SwapCase> {};

// "elsewhere/b/photo.jpg" exists so that a followed link would find a file of the same name and
// content. Each swap must still be refused with the case's reason, and the home trash must stay
// empty.
TEST_P(SwappedFolderTest, IsASkipNotAFailure) {
  const std::string doomed = tree.write("t/b/photo.jpg", "x");
  tree.write("elsewhere/b/photo.jpg", "x");
  const ScanRecord record = RecordUnder(tree.path("t/"), doomed);
  GetParam().swap(tree);
  const auto result = trash.MoveToTrash(ScannedFile{doomed, record}, NextToken());
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().stay, GetParam().reason) << result.error().SystemText();
  EXPECT_TRUE(HomeTrashIsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Swaps, SwappedFolderTest,
    ::testing::Values(
        SwapCase{"SearchFolderBecameALink",
                 [](testing::TempTree& t) {
                   // The original t is renamed away, so the scanned file still exists, but no
                   // longer under the folder the scan walked.
                   fs::rename(t.path("t"), t.path("t-old"));
                   fs::create_directory_symlink(t.path("elsewhere"), t.path("t"));
                 },
                 StayReason::ChangedSinceScan},
        SwapCase{"SearchFolderBecameAFile",
                 [](testing::TempTree& t) {
                   fs::rename(t.path("t"), t.path("t-old"));
                   t.write("t", "a file");
                 },
                 StayReason::ChangedSinceScan},
        SwapCase{"SubfolderBecameALink",
                 [](testing::TempTree& t) {
                   fs::rename(t.path("t/b"), t.path("t/b-old"));
                   fs::create_directory_symlink(t.path("elsewhere/b"), t.path("t/b"));
                 },
                 StayReason::ChangedSinceScan},
        SwapCase{"SubfolderGone", [](testing::TempTree& t) { fs::remove_all(t.path("t/b")); },
                 StayReason::NoLongerThere}),
    [](const auto& info) { return std::string(info.param.label); });

// A trashed file restored with the stamp MoveToTrash returned is the same file with the same
// content times as the record taken before trashing, keeps mode 0640 and leaves no info file. A
// second restore of the same entry is NotInTrash.
TEST_F(PosixTrashTest, ARestoredFileIsTheSameFileBackWithoutItsInfo) {
  const std::string file = tree.write("files/report.txt", "content");
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  const auto before = RecordNow(file);
  ASSERT_TRUE(before);
  const auto trashed = trash.MoveToTrash(ScannedFile{file, *before}, NextToken());
  ASSERT_TRUE(trashed);

  const auto restored = trash.RestoreFromTrash(trashed->path, trashed->stamp, file);
  ASSERT_TRUE(restored) << restored.error().SystemText();
  EXPECT_TRUE(restored->SameFileAndContentTimes(before->stamp));
  EXPECT_EQ(testing::readFile(file), "content");
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_TRUE(HomeTrashIsEmpty());

  // Once more: the entry is gone now.
  const auto again = trash.RestoreFromTrash(trashed->path, trashed->stamp, file);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().stay, StayReason::NotInTrash);
}

// Three refusals. A file under the original name gives NameTaken, and neither file is touched. A
// missing original folder gives ENOENT with the entry kept. A different file under the entry's
// name gives NotInTrash.
TEST_F(PosixTrashTest, RestoreNeverReplacesAndNeverTakesAnotherFile) {
  const std::string file = tree.write("files/report.txt", "content");
  const auto trashed = trash.MoveToTrash(ScannedNowIn(file), NextToken());
  ASSERT_TRUE(trashed);

  // A new file under the original name: the entry stays in the trash.
  tree.write("files/report.txt", "a new report");
  auto result = trash.RestoreFromTrash(trashed->path, trashed->stamp, file);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().stay, StayReason::NameTaken);
  EXPECT_EQ(testing::readFile(file), "a new report");
  EXPECT_EQ(testing::readFile(trashed->path), "content");
  fs::remove(file);

  // The folder it came from is gone: a failure with the system's reason.
  fs::rename(tree.path("files"), tree.path("files-moved"));
  result = trash.RestoreFromTrash(trashed->path, trashed->stamp, file);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code, ENOENT);
  EXPECT_TRUE(fs::exists(trashed->path));
  fs::rename(tree.path("files-moved"), tree.path("files"));

  // Emptied from the trash and another file of that name put there: not ours.
  fs::remove(trashed->path);
  // Same name and content, but a new file, so it cannot match the stamp taken at trashing.
  tree.write("data/Trash/files/report.txt", "content");
  result = trash.RestoreFromTrash(trashed->path, trashed->stamp, file);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().stay, StayReason::NotInTrash);
  EXPECT_FALSE(fs::exists(file));
}

/// A file system mounted for one test, unmounted at its end.
class ScopedMount {
 public:
  // Remembers whether mount succeeded, so the destructor unmounts only what this object mounted;
  // errno from a failure is read right after construction for the skip message.
  ScopedMount(const std::string& source, const std::string& target, const char* type, unsigned long flags)
      : target_(target), mounted_(::mount(source.c_str(), target.c_str(), type, flags, nullptr) == 0) {}
  ~ScopedMount() {
    if (mounted_) ::umount2(target_.c_str(), MNT_DETACH);
  }
  ScopedMount(const ScopedMount&) = delete;
  ScopedMount& operator=(const ScopedMount&) = delete;
  bool mounted() const { return mounted_; }

 private:
  std::string target_;
  bool mounted_;
};

struct MountCase {
  const char* label;
  bool bind;  // a bind mount of a folder on the home trash's own file system
  std::function<void(const std::string& top)> prepare;
  std::string trashBelowTop;  // "{uid}" stands for the user's id
};

class OtherMountTest : public PosixTrashTest, public ::testing::WithParamInterface<MountCase> {};

// As root, mounts a tmpfs or a bind mount at mnt. The file then goes to a trash at the mount's
// top: .Trash/<uid> only when .Trash is a real sticky folder, otherwise .Trash-<uid>. Path= is
// relative to the top, and the trash folder is owner-only. The home trash stays empty, and the
// file can be restored from there.
TEST_P(OtherMountTest, TheFileGoesToItsMountsTrashWithAPathRelativeToTheTop) {
  if (::getuid() != 0) GTEST_SKIP() << "mounting needs root";
  const MountCase& param = GetParam();
  const std::string top = tree.mkdir("mnt");
  const std::string source = tree.mkdir("bound");
  tree.mkdir("data");  // the home trash's file system is the temporary folder's
  ScopedMount mount(param.bind ? source : "veltrix-test", top, param.bind ? nullptr : "tmpfs",
                    param.bind ? MS_BIND : 0);
  if (!mount.mounted()) GTEST_SKIP() << "could not mount: " << std::strerror(errno);
  if (param.prepare) param.prepare(top);
  const std::string file = tree.write("mnt/sub dir/x 1.txt", "on the mount");

  std::string trashedAs;
  ASSERT_TRUE(TrashNow(file, &trashedAs));
  std::string trashFolder = top + "/" + param.trashBelowTop;
  // "{uid}" is 5 characters replaced by the numeric user id; as root ".Trash-{uid}" becomes
  // ".Trash-0".
  trashFolder.replace(trashFolder.find("{uid}"), 5, std::to_string(::getuid()));
  EXPECT_EQ(trashedAs, trashFolder + "/files/x 1.txt");
  EXPECT_EQ(testing::readFile(trashedAs), "on the mount");
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(InfoValue(trashFolder + "/info/x 1.txt.trashinfo", "Path"), "sub%20dir/x%201.txt");
  EXPECT_EQ(fs::status(trashFolder).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_TRUE(HomeTrashIsEmpty());

  // And back from that trash.
  struct stat inTrash {};
  ASSERT_EQ(::lstat(trashedAs.c_str(), &inTrash), 0);
  const auto restored = trash.RestoreFromTrash(trashedAs, StampOf(inTrash), file);
  ASSERT_TRUE(restored) << restored.error().doing << ": " << restored.error().SystemText();
  EXPECT_EQ(testing::readFile(file), "on the mount");
  EXPECT_FALSE(fs::exists(trashedAs));
  EXPECT_FALSE(fs::exists(trashFolder + "/info/x 1.txt.trashinfo"));
}

void MakeStickyTrash(const std::string& folder) {
  fs::create_directory(folder);
  // 01777 lets everyone write and sets the sticky bit, which the TmpfsWithStickyTrash case needs
  // before .Trash/<uid> is used.
  ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Mounts, OtherMountTest,
    ::testing::Values(
        MountCase{"Tmpfs", false, nullptr, ".Trash-{uid}"},
        MountCase{"TmpfsWithStickyTrash", false, [](const std::string& top) { MakeStickyTrash(top + "/.Trash"); },
                  ".Trash/{uid}"},
        MountCase{"TmpfsWithTrashThatIsALink", false,
                  [](const std::string& top) {
                    // .Trash is a link to a sticky folder, and the expected trash is .Trash-<uid>,
                    // so a linked .Trash is not used.
                    MakeStickyTrash(top + "/shared");
                    fs::create_directory_symlink("shared", top + "/.Trash");
                  },
                  ".Trash-{uid}"},
        MountCase{"TmpfsWithTrashNotSticky", false, [](const std::string& top) { fs::create_directory(top + "/.Trash"); },
                  ".Trash-{uid}"},
        MountCase{"BindMountOnTheHomeTrashsDevice", true, nullptr, ".Trash-{uid}"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace veltrix::platform
