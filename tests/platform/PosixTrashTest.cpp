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
#include <string>

#include "paths/PathHelpers.h"
#include "platform/posix/FolderHandle.h"
#include "platform/posix/ScannedFileAccess.h"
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
  const std::size_t start = text.find("\n" + key + "=");
  if (start == std::string::npos) return {};
  const std::size_t from = start + key.size() + 2;
  return text.substr(from, text.find('\n', from) - from);
}

/// The trash's info file for a file it holds under `trashedAs`.
std::string InfoFileOf(const std::string& trashedAs) {
  const fs::path entry(trashedAs);
  return (entry.parent_path().parent_path() / "info" / entry.filename()).string() + ".trashinfo";
}

/// What the scan records for `path` when it searched `root` (ending in "/").
ScanRecord RecordUnder(const std::string& root, const std::string& path) {
  struct stat rootStat {};
  struct stat fileStat {};
  EXPECT_EQ(::stat(root.c_str(), &rootStat), 0);
  EXPECT_EQ(::lstat(path.c_str(), &fileStat), 0);
  ScanRecord record;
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
    const auto record = RecordNow(path);
    if (!record) return false;
    return trash.MoveToTrash(ScannedFile{path, *record}, trashedAs);
  }

  bool HomeTrashIsEmpty() const {
    for (const char* part : {"/files", "/info"}) {
      if (fs::exists(homeTrash() + part) && !fs::is_empty(homeTrash() + part)) return false;
    }
    return true;
  }

  testing::TempTree tree;
  ScopedEnv dataVariable{"XDG_DATA_HOME", tree.path("data")};
  PosixTrash trash;
};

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
  const std::string name = "caf\xE9 notes.txt";
  const std::string file = tree.write("files/" + name, "old notes");
  const std::string taken = tree.write("data/Trash/files/" + name, "an earlier one");

  std::string trashedAs;
  ASSERT_TRUE(TrashNow(file, &trashedAs));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(testing::readFile(taken), "an earlier one");
  EXPECT_EQ(trashedAs, homeTrash() + "/files/" + name + ".2");
  EXPECT_EQ(testing::readFile(trashedAs), "old notes");
  EXPECT_EQ(InfoValue(InfoFileOf(trashedAs), "Path"), tree.root().string() + "/files/caf%E9%20notes.txt");
  EXPECT_EQ(InfoValue(InfoFileOf(trashedAs), "DeletionDate").size(), std::string("2024-01-31T12:00:00").size());
}

/// Names the trash must carry whole in Path=, however long or odd.
struct NameCase {
  const char* label;
  std::string name;
};

class TrashedNameTest : public PosixTrashTest, public ::testing::WithParamInterface<NameCase> {};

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

INSTANTIATE_TEST_SUITE_P(
    Names, TrashedNameTest,
    ::testing::Values(NameCase{"PercentAndSpaces", "100%20off and 50% more.txt"},
                      NameCase{"Ascii255", Repeated("a", 251) + ".txt"},
                      NameCase{"Cjk255", Repeated("\xE6\x96\x87", 83) + "ab.txt" /* 249 + 6 bytes */},
                      NameCase{"NotUtf8At255", Repeated("\xE9", 255)}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(PosixTrashTest, AFileChangedSinceItsRecordStaysWhereItIs) {
  const std::string file = tree.write("files/report.txt", "first");
  const auto record = RecordNow(file);
  ASSERT_TRUE(record);
  tree.write("files/report.txt", "second, longer");

  EXPECT_FALSE(trash.MoveToTrash(ScannedFile{file, *record}));
  EXPECT_EQ(testing::readFile(file), "second, longer");
  EXPECT_TRUE(HomeTrashIsEmpty());
}

TEST_F(PosixTrashTest, AFileGoneSinceItsRecordFails) {
  const std::string file = tree.write("files/gone.txt", "x");
  const auto record = RecordNow(file);
  ASSERT_TRUE(record);
  fs::remove(file);
  EXPECT_FALSE(trash.MoveToTrash(ScannedFile{file, *record}));
  EXPECT_TRUE(HomeTrashIsEmpty());
}

TEST_F(PosixTrashTest, AFolderReplacedByALinkToTheKeptCopyTouchesNothing) {
  const std::string root = tree.mkdir("t") + "/";
  const std::string kept = tree.write("t/a/photo.jpg", "same");
  const std::string doomed = tree.write("t/b/photo.jpg", "same");
  const ScanRecord record = RecordUnder(root, doomed);
  fs::remove_all(tree.path("t/b"));
  fs::create_directory_symlink("a", tree.path("t/b"));

  EXPECT_FALSE(trash.MoveToTrash(ScannedFile{doomed, record}));
  EXPECT_EQ(testing::readFile(kept), "same");
  EXPECT_TRUE(HomeTrashIsEmpty());
}

/// A file system mounted for one test, unmounted at its end.
class ScopedMount {
 public:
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
  trashFolder.replace(trashFolder.find("{uid}"), 5, std::to_string(::getuid()));
  EXPECT_EQ(trashedAs, trashFolder + "/files/x 1.txt");
  EXPECT_EQ(testing::readFile(trashedAs), "on the mount");
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(InfoValue(trashFolder + "/info/x 1.txt.trashinfo", "Path"), "sub%20dir/x%201.txt");
  EXPECT_EQ(fs::status(trashFolder).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_TRUE(HomeTrashIsEmpty());
}

void MakeStickyTrash(const std::string& folder) {
  fs::create_directory(folder);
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
