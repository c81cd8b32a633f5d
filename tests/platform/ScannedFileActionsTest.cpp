// Every action reaches exactly the file the scan saw: a folder on its path
// that became a link, or a different file put under its name, is never acted on.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/posix/PosixFileOperations.h"
#include "platform/posix/PosixTrash.h"
#include "scan/DuplicateScanner.h"
#include "scan/ScanTestSupport.h"
#include "support/ScopedEnv.h"
#include "support/TempTree.h"

namespace veltrix::platform {
namespace {

namespace fs = std::filesystem;

enum class Act { Delete, Trash, Move, MoveByCopy, Copy, Rename };

struct ActCase {
  const char* name;
  Act act;
};

/// Scans t/ holding t/a/photo.jpg and t/b/photo.jpg (identical), and keeps the
/// scan's record of t/b/photo.jpg.
class ScannedFileActions : public ::testing::Test {
 protected:
  void SetUp() override {
    kept = tree.write("t/a/photo.jpg", "the only picture");
    scanned = tree.write("t/b/photo.jpg", "the only picture");
    outside = tree.write("outside/photo.jpg", "someone else's picture");
    target = tree.mkdir("target") + "/";
    scan::testing::ScanFixture fixture;
    fixture.Run(scan::testing::RequestFor({tree.path("t/")}));
    for (const auto& entry : fixture.scanner.duplicates().entries()) {
      if (entry.path == scanned) record = entry.record;
    }
    ASSERT_TRUE(record.known());
  }

  /// What an action came to: success, or the reason the file stayed (none
  /// for a failure, and for the actions that only say yes or no).
  struct Outcome {
    bool ok = false;
    std::optional<StayReason> stay;
  };

  static Outcome From(const FsError& error) { return {false, error.stay}; }

  /// Runs the action on the scanned file.
  Outcome Run(Act act) {
    const ScannedFile file{scanned, record};
    constexpr const char* token = "0123456789abcdef";
    switch (act) {
      case Act::Delete: {
        const auto result = files.RemoveFile(file, token);
        return result ? Outcome{true, {}} : From(result.error());
      }
      case Act::Trash: {
        const auto result = trash.MoveToTrash(file, token);
        return result ? Outcome{true, {}} : From(result.error());
      }
      case Act::Move:
      case Act::MoveByCopy: {
        files.SetMoveByCopy(act == Act::MoveByCopy);
        const auto result = files.MoveFile(file, target + "photo.jpg", token);
        return result ? Outcome{true, {}} : From(result.error());
      }
      case Act::Copy: return {files.CopyFile(file, target + "photo.jpg"), {}};
      case Act::Rename: return {files.RenameFile(file, tree.path("t/b/renamed.jpg")), {}};
    }
    return {};
  }

  /// The actions that say why a file stays.
  static bool Reports(Act act) { return act != Act::Copy && act != Act::Rename; }

  void ExpectUntouched() {
    EXPECT_EQ(testing::readFile(kept), "the only picture");
    EXPECT_EQ(testing::readFile(outside), "someone else's picture");
    EXPECT_FALSE(fs::exists(target + "photo.jpg"));
  }

  testing::TempTree tree;
  // A trash of this test's own: what one test trashes is not in the next one's trash.
  testing::ScopedEnv dataHome{"XDG_DATA_HOME", tree.path("data")};
  std::string kept, scanned, outside, target;
  ScanRecord record;
  PosixFileOperations files;
  PosixTrash trash;
};

class EveryAction : public ScannedFileActions, public ::testing::WithParamInterface<ActCase> {};

TEST_P(EveryAction, WorksOnTheScannedFile) {
  ASSERT_TRUE(Run(GetParam().act).ok);
  EXPECT_EQ(testing::readFile(kept), "the only picture");
}

TEST_P(EveryAction, RefusesWhenTheFolderBecameALinkToTheKeptCopy) {
  fs::remove_all(tree.path("t/b"));
  fs::create_directory_symlink("a", tree.path("t/b"));
  const Outcome outcome = Run(GetParam().act);
  EXPECT_FALSE(outcome.ok);
  if (Reports(GetParam().act)) {
    EXPECT_EQ(outcome.stay, StayReason::ChangedSinceScan);  // a skip, not a failure
  }
  ExpectUntouched();
}

TEST_P(EveryAction, RefusesWhenTheFolderBecameALinkOutsideTheTree) {
  fs::remove_all(tree.path("t/b"));
  fs::create_directory_symlink("../outside", tree.path("t/b"));
  EXPECT_FALSE(Run(GetParam().act).ok);
  ExpectUntouched();
}

TEST_P(EveryAction, RefusesWhenTheSearchFolderItselfIsNowAnotherFolder) {
  fs::rename(tree.path("t"), tree.path("t.old"));
  fs::create_directory_symlink("outside", tree.path("t"));
  fs::create_directory(tree.path("outside/b"));
  tree.write("outside/b/photo.jpg", "the only picture");
  const Outcome outcome = Run(GetParam().act);
  EXPECT_FALSE(outcome.ok);
  if (Reports(GetParam().act)) {
    EXPECT_EQ(outcome.stay, StayReason::ChangedSinceScan);
  }
  EXPECT_EQ(testing::readFile(tree.path("outside/b/photo.jpg")), "the only picture");
  EXPECT_FALSE(fs::exists(target + "photo.jpg"));
}

INSTANTIATE_TEST_SUITE_P(Actions, EveryAction,
                         ::testing::Values(ActCase{"Delete", Act::Delete}, ActCase{"Trash", Act::Trash},
                                           ActCase{"Move", Act::Move},
                                           ActCase{"MoveAcrossFileSystems", Act::MoveByCopy},
                                           ActCase{"Copy", Act::Copy}, ActCase{"Rename", Act::Rename}),
                         [](const auto& info) { return std::string(info.param.name); });

/// Renames another file onto the scanned name between the check and the act.
struct Swap {
  std::string scanned, intruder;
  static void Run(void* self) {
    auto* swap = static_cast<Swap*>(self);
    fs::rename(swap->scanned, swap->scanned + ".moved-away");
    fs::rename(swap->intruder, swap->scanned);
  }
};

class RemovingActions : public ScannedFileActions, public ::testing::WithParamInterface<ActCase> {};

TEST_P(RemovingActions, ADifferentFileRenamedOntoTheNameBetweenCheckAndActStaysInPlace) {
  const std::string intruder = tree.write("t/b/intruder.jpg", "the only picture");  // same size too
  Swap swap{scanned, intruder};
  files.SetBetweenCheckAndAct(&Swap::Run, &swap);
  trash.SetBetweenCheckAndAct(&Swap::Run, &swap);
  const Outcome outcome = Run(GetParam().act);
  EXPECT_FALSE(outcome.ok);
  if (Reports(GetParam().act)) {
    EXPECT_EQ(outcome.stay, StayReason::ChangedSinceScan);
  }
  EXPECT_EQ(testing::readFile(scanned), "the only picture");  // the intruder, in place
  EXPECT_TRUE(fs::exists(scanned + ".moved-away"));
  EXPECT_FALSE(fs::exists(target + "photo.jpg"));
  EXPECT_FALSE(fs::exists(tree.path("t/b/renamed.jpg")));
  std::size_t names = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(tree.path("t/b"))) ++names;
  EXPECT_EQ(names, 2u);  // no private name left behind
  for (const char* part : {"/Trash/files", "/Trash/info"}) {
    const std::string folder = XdgDataHome() + part;
    EXPECT_TRUE(!fs::exists(folder) || fs::is_empty(folder)) << folder;
  }
}

INSTANTIATE_TEST_SUITE_P(Actions, RemovingActions,
                         ::testing::Values(ActCase{"Delete", Act::Delete}, ActCase{"Trash", Act::Trash},
                                           ActCase{"Move", Act::Move},
                                           ActCase{"MoveAcrossFileSystems", Act::MoveByCopy},
                                           ActCase{"Rename", Act::Rename}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrix::platform
