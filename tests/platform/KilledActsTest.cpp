// Real acts killed at random moments (SIGKILL, as a crash would stop them),
// then the act in flight resolved the way the next start does: afterwards no
// private name is left, no file is lost, and the outcome says where each
// file is.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "platform/posix/PosixFileOperations.h"
#include "platform/posix/PosixInFlightRecovery.h"
#include "platform/posix/PosixTrash.h"
#include "platform/posix/ScannedFileAccess.h"
#include "support/ScopedEnv.h"
#include "support/TempTree.h"

namespace veltrix::platform {
namespace {

namespace fs = std::filesystem;
using State = InFlightOutcome::State;

constexpr int kFiles = 150;
// All runs share one process-wide kill schedule, so run 0 must finish to set `wholeRun`.
constexpr int kRunsPerMethod = 13;  // the first measures, the other 12 are killed

enum class Method { Delete, Trash, Move, MoveByCopy, Hardlink };

// Each file's content differs in text and length. File 2, for example, is "content of file 2 "
// followed by 74 x's, so a swapped or truncated file never matches.
std::string Content(int i) { return fmt::format("content of file {} ", i) + std::string(static_cast<std::size_t>(i) * 37, 'x'); }
// A distinct 16-hex-digit token per file keeps the private names of different acts apart.
std::string Token(int i) { return fmt::format("{:016x}", 0xab000 + i); }

// Checks names by prefix only, walking every folder below `root`, the trash included.
std::vector<std::string> PrivateNamesBelow(const fs::path& root) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.path().filename().string().rfind(".veltrix-", 0) == 0) found.push_back(entry.path().string());
  }
  return found;
}

class KilledActsTest : public ::testing::TestWithParam<Method> {
 protected:
  std::string Source(int i) const { return tree->path(fmt::format("src/d{}/file.txt", i)); }
  std::string Target(int i) const { return tree->path(fmt::format("dst/file{}.txt", i)); }
  std::string Keeper(int i) const { return tree->path(fmt::format("keep/file{}.txt", i)); }

  /// The child: announces each act on `journal` (one line before, one after), then does it.
  [[noreturn]] void Act(int journal, const std::vector<ScanRecord>& records, const std::vector<ScanRecord>& keepers) {
    PosixFileOperations files;
    files.SetMoveByCopy(GetParam() == Method::MoveByCopy);
    PosixTrash trash;
    for (int i = 0; i < kFiles; ++i) {
      const std::string source = Source(i);
      const std::string intent = fmt::format("intent {}\n", i);
      // The intent line goes out before the act and the result line after it. A kill between the
      // two leaves "intent" as the file's last word, which marks the act in flight.
      if (::write(journal, intent.data(), intent.size()) < 0) ::_exit(3);
      // The record was made in the parent before the fork, so the child acts on exactly the stamps
      // the recovery will later check.
      const ScannedFile file{source, records[static_cast<std::size_t>(i)]};
      bool ok = false;
      switch (GetParam()) {
        case Method::Delete: ok = files.RemoveFile(file, Token(i)).ok(); break;
        case Method::Trash: ok = trash.MoveToTrash(file, Token(i)).ok(); break;
        case Method::Move:
        // Move and MoveByCopy share this call, and SetMoveByCopy decides which way the file
        // travels.
        case Method::MoveByCopy: ok = files.MoveFile(file, Target(i), Token(i)).ok(); break;
        case Method::Hardlink: {
          const std::string keeper = Keeper(i);
          ok = files.ReplaceWithHardLink(file, ScannedFile{keeper, keepers[static_cast<std::size_t>(i)]}, false, Token(i))
                   .ok();
          break;
        }
      }
      const std::string result = fmt::format("{} {}\n", ok ? "done" : "failed", i);
      if (::write(journal, result.data(), result.size()) < 0) ::_exit(3);
    }
    ::_exit(0);
  }

  // Optional, so that each run gets a fresh tree through emplace and drops it with reset.
  std::optional<testing::TempTree> tree;
};

TEST_P(KilledActsTest, TheNextStartLeavesNoPrivateNameAndLosesNoFile) {
  // Seeded from random_device, so each test run kills at different moments.
  std::mt19937 random(std::random_device{}());
  int resolvedMidAct = 0;
  int finishedBeforeKill = 0;
  // Measured in run 0. Later runs sleep a uniform time in [0, wholeRun] microseconds before the
  // kill.
  std::chrono::microseconds wholeRun{0};
  for (int run = 0; run < kRunsPerMethod; ++run) {
    tree.emplace();
    // Set per run, so each run's trash is inside that run's tree.
    testing::ScopedEnv dataHome("XDG_DATA_HOME", tree->path("data"));
    tree->mkdir("dst");
    std::vector<ScanRecord> records, keepers;
    for (int i = 0; i < kFiles; ++i) {
      tree->write(fmt::format("src/d{}/file.txt", i), Content(i));
      // RecordNow is dereferenced without a check, so a failed record here is undefined behaviour
      // rather than a test failure.
      records.push_back(*RecordNow(Source(i)));
      if (GetParam() == Method::Hardlink) {
        tree->write(fmt::format("keep/file{}.txt", i), Content(i));
        keepers.push_back(*RecordNow(Keeper(i)));
      }
    }
    // Trash folders made before the clock starts.
    tree->mkdir("data/Trash/files");
    tree->mkdir("data/Trash/info");
    const std::string journalPath = tree->path("journal");
    // O_APPEND makes every write land at the end, so the child's lines stay in order.
    const int journal = ::open(journalPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    ASSERT_GE(journal, 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Act never returns; it ends in _exit, so the child skips the rest of this test body and
    // gtest's teardown.
    if (child == 0) Act(journal, records, keepers);
    ::close(journal);
    // The first run goes to its end and measures how long all the acts take;
    // the others are killed at a random moment within that time.
    const auto started = std::chrono::steady_clock::now();
    if (run > 0) {
      std::this_thread::sleep_for(std::chrono::microseconds(
          std::uniform_int_distribution<std::int64_t>(0, wholeRun.count())(random)));
      ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (run == 0) {
      // Run 0 must reach its end cleanly, or the measured time would be meaningless.
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      wholeRun = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    }

    // What the journal says: acts finished, and the one in flight.
    std::map<int, std::string> last;
    std::istringstream lines(testing::readFile(journalPath));
    // Each line is a word and a file number. The map keeps the last word per file, so only an act
    // cut off mid-way still reads "intent".
    for (std::string word; lines >> word;) {
      int i = 0;
      lines >> i;
      last[i] = word;
    }
    if (run > 0) {
      // Counts files whose act reported done or failed before the kill, summed over the killed
      // runs.
      for (const auto& [i, word] : last) finishedBeforeKill += word != "intent" ? 1 : 0;
    }
    PosixInFlightRecovery recovery;
    std::map<int, State> resolved;
    for (const auto& [i, word] : last) {
      if (word != "intent") continue;
      InFlightAct act;
      // MoveByCopy is resolved as a plain Move, so recovery has to tell copy from rename by what
      // it finds.
      act.kind = GetParam() == Method::Delete     ? InFlightKind::Delete
                 : GetParam() == Method::Trash    ? InFlightKind::Trash
                 : GetParam() == Method::Hardlink ? InFlightKind::Hardlink
                                                  : InFlightKind::Move;
      act.path = Source(i);
      act.stamp = records[static_cast<std::size_t>(i)].stamp;
      act.target = Target(i);
      act.token = Token(i);
      if (GetParam() == Method::Hardlink) {
        act.keeper = Keeper(i);
        act.keeperStamp = keepers[static_cast<std::size_t>(i)].stamp;
      }
      const InFlightOutcome outcome = recovery.Resolve(act);
      // After a kill, every state an act leaves is expected to be settled without asking the user.
      ASSERT_NE(outcome.state, State::NeedsUser) << "run " << run << ", file " << i << ": " << outcome.note;
      resolved[i] = outcome.state;
      // Counts resolutions whose note says the act was caught part way, which is reported below.
      if (outcome.note.find("unfinished") != std::string::npos || outcome.note.find("finished") != std::string::npos ||
          outcome.note.find("put back") != std::string::npos) {
        ++resolvedMidAct;
      }
    }
    // No private name may survive a run, whichever step the kill interrupted.
    ASSERT_EQ(PrivateNamesBelow(tree->root()), std::vector<std::string>{}) << "run " << run;

    // Every file is exactly where the journal (or the recovery) says.
    for (int i = 0; i < kFiles; ++i) {
      // A file counts as done if the journal says "done", or if its act was in flight and recovery
      // resolved it as Done. "failed" and files never reached count as not done.
      const bool done = last.count(i) != 0 && (last[i] == "done" || (last[i] == "intent" && resolved[i] == State::Done));
      const bool atSource = fs::exists(Source(i));
      switch (GetParam()) {
        case Method::Delete: EXPECT_EQ(atSource, !done) << i; break;
        case Method::Trash:
          EXPECT_EQ(atSource, !done) << i;
          break;
        case Method::Move:
        case Method::MoveByCopy:
          EXPECT_EQ(atSource, !done) << i;
          EXPECT_EQ(fs::exists(Target(i)), done) << i;
          // Whichever place the file is in, its bytes must be whole.
          EXPECT_EQ(testing::readFile(done ? Target(i) : Source(i)), Content(i)) << i;
          break;
        case Method::Hardlink:
          EXPECT_EQ(testing::readFile(Source(i)), Content(i)) << i;
          // The source always keeps its content. It must share the keeper's inode exactly when the
          // link counts as done.
          EXPECT_EQ(fs::equivalent(Source(i), Keeper(i)), done) << i;
          break;
      }
      if (atSource && GetParam() != Method::Hardlink) {
        EXPECT_EQ(testing::readFile(Source(i)), Content(i)) << i;
      }
    }
    // Each trash entry must have its info, and the info count must equal the entry count. Entries
    // plus files left in place must total kFiles, so none is lost or doubled.
    if (GetParam() == Method::Trash) {
      std::size_t trashed = 0;
      for (const auto& entry : fs::directory_iterator(tree->path("data/Trash/files"))) {
        ++trashed;
        EXPECT_TRUE(fs::exists(tree->path("data/Trash/info/" + entry.path().filename().string() + ".trashinfo")));
      }
      std::size_t infos = 0;
      for ([[maybe_unused]] const auto& entry : fs::directory_iterator(tree->path("data/Trash/info"))) ++infos;
      EXPECT_EQ(infos, trashed);
      std::size_t left = 0;
      for (int i = 0; i < kFiles; ++i) left += fs::exists(Source(i)) ? 1 : 0;
      EXPECT_EQ(trashed + left, static_cast<std::size_t>(kFiles));
    }
    // The tree is removed before the next run, and dataHome is restored when this iteration ends.
    tree.reset();
  }
  // Both counts are recorded as test properties, showing how often a kill actually caught an act
  // mid-way.
  RecordProperty("resolvedMidAct", resolvedMidAct);
  RecordProperty("finishedBeforeTheKill", finishedBeforeKill);
}

// Each instance is named after its method, so a failure says which one broke.
INSTANTIATE_TEST_SUITE_P(Methods, KilledActsTest,
                         ::testing::Values(Method::Delete, Method::Trash, Method::Move, Method::MoveByCopy,
                                           Method::Hardlink),
                         [](const auto& info) {
                           switch (info.param) {
                             case Method::Delete: return "Delete";
                             case Method::Trash: return "Trash";
                             case Method::Move: return "Move";
                             case Method::MoveByCopy: return "MoveByCopy";
                             case Method::Hardlink: return "Hardlink";
                           }
                           return "Unknown";
                         });

}  // namespace
}  // namespace veltrix::platform
