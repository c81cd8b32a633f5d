// main() of every GoogleTest executable. Before each test starts, HOME, the XDG
// folders and VELTRIX_DATA_DIR point into a fresh temporary folder of that
// test's own, removed when it ends. No test can read or write the real home
// of whoever runs them, and none sees the trash, data folder or settings a
// neighbour left behind, however many tests one process runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/ScopedEnv.h"
#include "support/TempTree.h"

namespace {

using veltrix::testing::ScopedEnv;
using veltrix::testing::TempTree;

/// A home of its own: the variables are put back and the folder removed when
/// the object dies.
class SandboxedHome {
 public:
  SandboxedHome() {
    set("HOME", "home");
    set("XDG_CONFIG_HOME", "home/.config");
    set("XDG_DATA_HOME", "home/.local/share");
    set("XDG_CACHE_HOME", "home/.cache");
    set("XDG_RUNTIME_DIR", "runtime");
    set("VELTRIX_DATA_DIR", "home/.config/Veltrix");
    std::filesystem::permissions(tree_.path("runtime"), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
  }

 private:
  void set(const char* name, const char* relative) {
    variables_.push_back(std::make_unique<ScopedEnv>(name, tree_.mkdir(relative)));
  }

  TempTree tree_;  // declared first: outlives the variables that name it
  std::vector<std::unique_ptr<ScopedEnv>> variables_;
};

/// Gives each test a fresh home before its fixture is made, and removes it
/// after the fixture is gone.
class FreshHomeForEachTest final : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { home_ = std::make_unique<SandboxedHome>(); }
  void OnTestEnd(const ::testing::TestInfo&) override { home_.reset(); }

  std::unique_ptr<SandboxedHome> home_;
};

}  // namespace

int main(int argc, char** argv) {
  // The home of what runs outside any one test (suite set-up, static objects).
  SandboxedHome processHome;
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshHomeForEachTest);
  return RUN_ALL_TESTS();
}
