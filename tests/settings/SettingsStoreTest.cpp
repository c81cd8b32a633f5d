/*
 * Exercises the INI settings store: ReadIni against a table of hand-written files, SetIniValue as
 * a pure text edit, and SaveIni when the folder is read-only, the file is too large, the path is a
 * symbolic link or something other than a regular file, or several processes save at once. Each
 * test builds a fresh TempTree, puts whatever settings.ini needs into it, and only then constructs
 * SettingsStore on that folder. This order matters because the unusable-file test reads problem()
 * straight after construction.
 */
#include "settings/SettingsStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "settings/AtomicFile.h"
#include "settings/IniFile.h"
#include "settings/SettingsTestSupport.h"
#include "support/TempTree.h"

namespace veltrix::settings {
namespace {

using testing::readFile;
using testing::TempTree;

template <std::size_t N>
std::string Bytes(const char (&text)[N]) {
  // N counts the terminating NUL, so N - 1 bytes are kept, embedded NULs included. For example,
  // "a\0b" has N of 4 and gives 3 bytes, where building from a plain char pointer would stop at
  // "a".
  return std::string(text, N - 1);
}

// Counts every entry in the folder, so a temporary file or lock left behind by a save shows up as
// an extra entry.
std::size_t EntriesIn(const std::string& folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

TEST(ReadIni, ReadsValuesTheWayTheProfileFunctionsDo) {
  struct Case {
    const char* name;
    std::string file;
    std::string expected;
  };
  // Each expected string is what ReadIni("Settings", "Key") must return. Section and key names
  // match without regard to case, and the first matching key wins. A value of 450 characters comes
  // back cut to its first 400.
  const Case cases[] = {
      {"blanks around names and value", " [ Settings ] \n  Key  =  some value \t\n", "some value"},
      {"CRLF line ends", "[Settings]\r\nKey=v\r\n", "v"},
      {"the first of two equal keys", "[Settings]\nKey=first\nkey=second\n", "first"},
      {"a key of another section", "[Other]\nKey=x\n[Settings]\nOther=y\n", ""},
      {"a key before any section", "Key=x\n[Settings]\n", ""},
      {"a commented-out key", "[Settings]\n;Key=x\n", ""},
      {"a later section of the same name", "[Settings]\nA=1\n[Other]\n[settings]\nKey=x\n", "x"},
      {"NUL characters removed", Bytes("[Settings]\nKey=a\0b\0\n"), "ab"},
      {"cut at 400 characters", "[Settings]\nKey=" + std::string(450, 'x') + "\n",
       std::string(400, 'x')},
      {"UTF-8 byte-order mark", "\xEF\xBB\xBF[Settings]\nKey=v", "v"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new tree for each case, so no case can see a file left by another.
    TempTree tree;
    tree.write("settings.ini", c.file);
    EXPECT_EQ(SettingsStore(tree.folder()).ReadIni("Settings", "Key"), c.expected);
  }
}

TEST(SetIniValue, PlacesNewKeysAndSectionsAndKeepsEverythingElse) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;
  };
  // Each after string is the whole file text once S/K is set to "v".
  const Case cases[] = {
      {"empty file", "", "[S]\nK=v\n"},
      {"new key at the end of its section, before the blank line",
       "[S]\nA=1\n\n[T]\nB=2\n", "[S]\nA=1\nK=v\n\n[T]\nB=2\n"},
      {"existing key keeps its spelling and spacing", "[s]\n k = old\n", "[s]\n k = v\n"},
      {"new section at the end", "; note\n[T]\nB=2", "; note\n[T]\nB=2\n\n[S]\nK=v\n"},
      {"last line without a line end", "[S]\nA=1", "[S]\nA=1\nK=v"},
      {"CRLF file", "[S]\r\nA=1\r\n", "[S]\r\nA=1\r\nK=v\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SetIniValue(c.before, "S", "K", "v"), c.after);
  }
}

TEST(SetIniValue, RewritingAnUnchangedValueIsByteIdentical) {
  struct Case {
    const char* name;
    std::string text;
    std::string value;
  };
  const Case cases[] = {
      {"value that starts with a blank", "[S]\nK= v\n", " v"},
      {"layout blanks after =", "[S]\nK =   v\n", "v"},
      {"CR that ends the file", "[S]\r\nK=v\r", "v"},
      {"CR that ends the file after another key", "[S]\r\nK=v\r\nL=w\r", "v"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = c.text;
    // Three rewrites in a row, so any drift of blanks or line ends would pile up and break the
    // equality.
    for (int rewrite = 0; rewrite < 3; ++rewrite) text = SetIniValue(text, "S", "K", c.value);
    EXPECT_EQ(text, c.text);
  }
  // A lone CR ending the line stays the line end when only the value changes.
  EXPECT_EQ(SetIniValue("[S]\nK=v\r", "S", "K", "w"), "[S]\nK=w\r");
  // Appending after that line completes its CR to CRLF. The new line ends in LF, like the first
  // line of the file.
  EXPECT_EQ(SetIniValue("[S]\nK=v\r", "S", "L", "w"), "[S]\nK=v\r\nL=w\n");
  // Leading blanks of the new value go into the existing layout after "=", rather than being added
  // to it.
  EXPECT_EQ(SetIniValue("[S]\nK =  v\n", "S", "K", "  w"), "[S]\nK =  w\n");
  EXPECT_FALSE(IsStorableEntry("S", " K", "v"));  // read back as "K": another key
  // A section name with a trailing blank is refused in the same way.
  EXPECT_FALSE(IsStorableEntry("S ", "K", "v"));
}

TEST(SaveIni, CreatesTheFileAndRefusesEntriesThatWouldBreakIt) {
  TempTree tree;
  SettingsStore store(tree.folder());
  EXPECT_TRUE(store.SaveIni("SubFolder", "isCheckSubFolders", "True"));
  // A value with a line break, a "]" in a section name and an "=" in a key are all refused, so the
  // file holds only the first entry.
  EXPECT_FALSE(store.SaveIni("Settings", "Key", "two\nlines"));
  EXPECT_FALSE(store.SaveIni("Set]tings", "Key", "x"));
  EXPECT_FALSE(store.SaveIni("Settings", "K=ey", "x"));
  EXPECT_EQ(readFile(tree.path("settings.ini")), "[SubFolder]\nisCheckSubFolders=True\n");
  EXPECT_EQ(EntriesIn(tree.folder()), 2u);  // settings.lock beside it, no temporary file left behind
}

TEST(SaveIni, FailedWriteInReadOnlyFolderKeepsTheOldFile) {
  TempTree tree;
  const std::string old = "[Settings]\nsldMaxResults=2000\n";
  tree.write("settings.ini", old);
  // A read-only folder stops any new file from being created beside settings.ini.
  ASSERT_EQ(chmod(tree.root().c_str(), 0555), 0);
  if (!testing::PermissionsAreEnforced(tree.folder(), W_OK)) {
    GTEST_SKIP() << "permissions do not stop writes for this user";
  }
  SettingsStore store(tree.folder());

  EXPECT_FALSE(store.SaveIni("Settings", "sldMaxResults", "3000"));

  EXPECT_EQ(readFile(tree.path("settings.ini")), old);
  EXPECT_EQ(store.ReadIni("Settings", "sldMaxResults"), "2000");
  // Only settings.ini is there, so the failed save created nothing beside it.
  EXPECT_EQ(EntriesIn(tree.folder()), 1u);
}

TEST(SaveIni, FileThatCannotBeReadInFullIsNeverOverwritten) {
  TempTree tree;
  // Padding of kMaxSettingsFileBytes semicolons pushes the file past the limit. ReadIni then finds
  // nothing, even though the key is near the start, and SaveIni refuses instead of writing back
  // text it could only partly read.
  const std::string huge = "[Settings]\nsldMaxResults=2000\n" + std::string(kMaxSettingsFileBytes, ';');
  tree.write("settings.ini", huge);
  SettingsStore store(tree.folder());

  EXPECT_EQ(store.ReadIni("Settings", "sldMaxResults"), "");
  EXPECT_FALSE(store.SaveIni("Settings", "sldMaxResults", "3000"));
  EXPECT_EQ(readFile(tree.path("settings.ini")), huge);
}

TEST(SaveIni, ReplacesTheTargetOfASymbolicLinkAndKeepsItsMode) {
  TempTree tree;
  const std::string real = tree.write("elsewhere/real.ini", "[S]\nA=1\n");
  ASSERT_EQ(chmod(real.c_str(), 0640), 0);
  tree.mkdir("data");
  std::filesystem::create_symlink(real, tree.path("data/settings.ini"));
  // The link sits in data/ and points to a file elsewhere, so a save must follow the link rather
  // than replace it.
  SettingsStore store(tree.folder() + "data/");

  ASSERT_TRUE(store.SaveIni("S", "B", "2"));

  EXPECT_TRUE(std::filesystem::is_symlink(tree.path("data/settings.ini")));
  EXPECT_EQ(readFile(real), "[S]\nA=1\nB=2\n");
  struct stat info {};
  ASSERT_EQ(stat(real.c_str(), &info), 0);
  // The target's permission bits are still 0640 after the rewrite.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(SettingsStore, WithoutFolderReadsNothingAndWritesNothing) {
  SettingsStore store("");
  EXPECT_EQ(store.ReadIni("Settings", "sldMaxResults"), "");
  EXPECT_FALSE(store.SaveIni("Settings", "sldMaxResults", "2000"));
}

enum class Occupant { Fifo, Folder, DanglingLink };

class UnusableSettingsFile : public ::testing::TestWithParam<Occupant> {};

// Runs once for each Occupant placed at the settings.ini path: a FIFO, a folder and a link to a
// missing file.
TEST_P(UnusableSettingsFile, LeavesTheStoreInertAndIsNeverReplaced) {
  TempTree tree;
  const std::string ini = tree.path("settings.ini");
  switch (GetParam()) {
    case Occupant::Fifo: ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0); break;
    case Occupant::Folder: tree.mkdir("settings.ini"); break;
    case Occupant::DanglingLink: std::filesystem::create_symlink(tree.path("gone.ini"), ini); break;
  }
  struct stat before {};
  // lstat describes the path itself, so a link is measured rather than its target.
  ASSERT_EQ(::lstat(ini.c_str(), &before), 0);

  SettingsStore store(tree.folder());  // a FIFO must not hold this up
  EXPECT_EQ(store.problem(), ini + " is not a regular file; settings are neither read nor saved");
  EXPECT_EQ(store.ReadIni("Settings", "Key"), "");
  EXPECT_FALSE(store.SaveIni("Settings", "Key", "value"));
  // The dangling link is left out of this check.
  if (GetParam() != Occupant::DanglingLink) {
    EXPECT_EQ(ReadWholeFile(ini).state, FileState::Unreadable) << "opened without waiting";
  }

  struct stat after {};
  ASSERT_EQ(::lstat(ini.c_str(), &after), 0);
  // The same inode and mode show that nothing was put in place of the occupant.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
  // The link's missing target is never created by a read or save through it.
  EXPECT_FALSE(std::filesystem::exists(tree.path("gone.ini")));
}

INSTANTIATE_TEST_SUITE_P(Occupants, UnusableSettingsFile,
                         ::testing::Values(Occupant::Fifo, Occupant::Folder, Occupant::DanglingLink));

// Four forked children each save 25 distinct keys, and the parent then reads all 100 back. An
// update lost between processes would show as fewer than 100 found.
TEST(SaveIni, TwoProcessesSavingAtOnceKeepEachOthersValues) {
  TempTree tree;
  constexpr int kProcesses = 4;
  constexpr int kKeys = 25;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      SettingsStore store(tree.folder());
      bool saved = true;
      for (int k = 0; k < kKeys; ++k) {
        // The call comes before "&& saved", so every save still runs after one has failed.
        saved = store.SaveIni("Settings", "p" + std::to_string(p) + "k" + std::to_string(k), "v") && saved;
      }
      ::_exit(saved ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child exits with 0 only if every one of its saves returned true.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  SettingsStore store(tree.folder());
  int found = 0;
  for (int p = 0; p < kProcesses; ++p) {
    for (int k = 0; k < kKeys; ++k) {
      found += store.ReadIni("Settings", "p" + std::to_string(p) + "k" + std::to_string(k)) == "v";
    }
  }
  EXPECT_EQ(found, kProcesses * kKeys);
}

}  // namespace
}  // namespace veltrix::settings
