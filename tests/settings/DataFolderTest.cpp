/*
 * Checks where DataFolder places its files. VELTRIX_DATA_DIR is used first, then XDG_CONFIG_HOME
 * with "Veltrix/" added, then HOME with ".config/Veltrix/". Empty values and a relative
 * XDG_CONFIG_HOME are passed over, and InitDataFolder must create the chosen folder with its
 * parents. When no folder can be made, the paths stay empty and a SettingsStore on that path
 * neither saves nor reads.
 */
#include "settings/DataFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "paths/PathHelpers.h"
#include "platform/NamedPaths.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTestSupport.h"
#include "support/TempTree.h"

namespace veltrix::settings {
namespace {

using testing::ScopedEnv;
using testing::TempTree;

// nullopt leaves a variable unset, while an empty string sets it empty; the cases treat the two
// separately.
struct Environment {
  std::optional<std::string> dataDir;
  std::optional<std::string> configHome;
  std::optional<std::string> home;
};

TEST(DataFolder, FollowsTheEnvironmentAndCreatesTheFolderWithParents) {
  struct Case {
    const char* name;
    Environment env;  // relative paths are below the test's temporary folder
    std::string expected;
  };
  const Case cases[] = {
      {"VELTRIX_DATA_DIR first", {"own/a/b", "config", "home"}, "own/a/b/"},
      {"empty VELTRIX_DATA_DIR: XDG_CONFIG_HOME", {"", "config/x", "home"}, "config/x/Veltrix/"},
      {"no XDG_CONFIG_HOME: HOME", {std::nullopt, std::nullopt, "home/u"}, "home/u/.config/Veltrix/"},
      {"empty XDG_CONFIG_HOME: HOME", {std::nullopt, "", "home/u"}, "home/u/.config/Veltrix/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    // Non-empty values are moved under the temporary tree; unset and empty values are passed on
    // unchanged.
    const auto below = [&](const std::optional<std::string>& v) -> std::optional<std::string> {
      if (!v || v->empty()) return v;
      return tree.path(*v);
    };
    ScopedEnv dataDir("VELTRIX_DATA_DIR", below(c.env.dataDir));
    ScopedEnv configHome("XDG_CONFIG_HOME", below(c.env.configHome));
    ScopedEnv home("HOME", below(c.env.home));

    DataFolder folder;
    folder.InitDataFolder();

    // Each expected folder ends in '/', whether it came straight from VELTRIX_DATA_DIR or had
    // "Veltrix/" added.
    EXPECT_EQ(folder.strLogFolder, tree.folder() + c.expected);
    // Settings and logs share the same folder.
    EXPECT_EQ(folder.strSettingsPath, folder.strLogFolder);
    // "own/a/b" did not exist beforehand, so this shows the parents were created too.
    EXPECT_TRUE(platform::FolderExists(folder.strLogFolder));
  }
}

TEST(DataFolder, RelativeXdgConfigHomeIsIgnored) {
  TempTree tree;
  ScopedEnv dataDir("VELTRIX_DATA_DIR", std::nullopt);
  ScopedEnv configHome("XDG_CONFIG_HOME", "relative/config");
  ScopedEnv home("HOME", tree.path("home"));

  // "relative/config" is skipped without error, and HOME decides instead.
  EXPECT_EQ(LocateDataFolder(), tree.folder() + "home/.config/Veltrix/");
}

TEST(DataFolder, UnusableFolderLeavesTheProgramOnItsDefaults) {
  TempTree tree;
  // A plain file where a folder must be created, so creation under it fails.
  const std::string file = tree.write("plain-file", "x");
  struct Case {
    const char* name;
    std::optional<std::string> dataDir;
    std::optional<std::string> home;
  };
  const Case cases[] = {
      {"no place known", std::nullopt, std::nullopt},
      {"a file where a parent folder must go", file + "/Veltrix", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnv dataDir("VELTRIX_DATA_DIR", c.dataDir);
    ScopedEnv configHome("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnv home("HOME", c.home);

    DataFolder folder;
    folder.InitDataFolder();

    // An empty log folder shows no place was found.
    EXPECT_EQ(folder.strLogFolder, "");
    SettingsStore store(folder.strSettingsPath);
    EXPECT_FALSE(store.SaveIni("SubFolder", "isCheckSubFolders", "True"));
    EXPECT_EQ(store.ReadIni("SubFolder", "isCheckSubFolders"), "");
  }
  // The failed attempt must leave the plain file's content as it was.
  EXPECT_EQ(testing::readFile(file), "x");
}

}  // namespace
}  // namespace veltrix::settings
