// main() of every GoogleTest executable. Before any test runs, HOME, the XDG
// folders and VELTRIX_DATA_DIR point into one fresh temporary folder, so no test
// can read or write the real home of whoever runs them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/TempTree.h"

int main(int argc, char** argv) {
  veltrix::testing::TempTree sandbox;
  const auto set = [&](const char* name, const char* relative) {
    const std::string dir = sandbox.mkdir(relative);
    setenv(name, dir.c_str(), 1);
  };
  set("HOME", "home");
  set("XDG_CONFIG_HOME", "home/.config");
  set("XDG_DATA_HOME", "home/.local/share");
  set("XDG_CACHE_HOME", "home/.cache");
  set("XDG_RUNTIME_DIR", "runtime");
  set("VELTRIX_DATA_DIR", "home/.config/Veltrix");
  std::filesystem::permissions(sandbox.path("runtime"), std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
