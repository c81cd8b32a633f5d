// The real veltrix program started from a shell without a display: its own
// options and a mistyped one are answered before any window is needed.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/TempTree.h"

// POSIX gives the environment only through this declaration; it is copied below without the
// display variables.
extern char** environ;

namespace veltrix::testing {
namespace {

#ifdef VELTRIX_GUI_PATH

struct ProgramRun {
  // Stays -1 when the program could not be started.
  int status = -1;
  std::string out;
  std::string err;
};

/// Runs veltrix with `args` and no display of any kind in its environment.
ProgramRun RunWithoutDisplay(const TempTree& scratch, const std::vector<std::string>& args) {
  std::vector<std::string> all{VELTRIX_GUI_PATH};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers point into all, which is not resized after this loop, so they stay valid for the
  // spawn.
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text = *entry;
    // Removing these leaves Qt no X11 or Wayland display and no forced platform plugin.
    if (text.starts_with("DISPLAY=") || text.starts_with("WAYLAND_DISPLAY=") ||
        text.starts_with("QT_QPA_PLATFORM=")) {
      continue;
    }
    env.push_back(*entry);
  }
  env.push_back(nullptr);

  const std::string outPath = scratch.path("stdout.txt");
  const std::string errPath = scratch.path("stderr.txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Output goes to files in the scratch folder, truncated on each run so that runs sharing the
  // folder don't mix.
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ProgramRun run;
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  int status = 0;
  waitpid(pid, &status, 0);
  // A death by signal maps to 128 plus the signal number, as shells report it, so SIGSEGV gives
  // 139 and can't pass as exit code 2.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = readFile(outPath);
  run.err = readFile(errPath);
  return run;
}

TEST(StartCommand, AnUnknownOptionPrintsTheUsageAndEndsWithTwoEvenWithoutADisplay) {
  TempTree scratch;
  // A long and a short unknown option, each after a folder argument, must be rejected with nothing
  // written to stdout.
  for (const char* option : {"--bogus", "-x"}) {
    SCOPED_TRACE(option);
    const ProgramRun run = RunWithoutDisplay(scratch, {"/tmp", option});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(std::string("unknown option '") + option + "'"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Usage: veltrix [OPTION]... [FOLDER]..."), std::string::npos) << run.err;
  }
}

TEST(StartCommand, HelpAndVersionNeedNoDisplayAndAFolderAloneAsksForOne) {
  TempTree scratch;
  const ProgramRun help = RunWithoutDisplay(scratch, {"--help"});
  EXPECT_EQ(help.status, 0);
  // rfind from position 0 returns 0 only when the text starts with the prefix.
  EXPECT_EQ(help.out.rfind("Usage: veltrix", 0), 0u) << help.out;
  const ProgramRun version = RunWithoutDisplay(scratch, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("veltrix ", 0), 0u) << version.out;
  // A folder alone needs the window, so without a display the program ends with 1.
  const ProgramRun folder = RunWithoutDisplay(scratch, {scratch.folder()});
  EXPECT_EQ(folder.status, 1);
  EXPECT_NE(folder.err.find("no display found"), std::string::npos) << folder.err;
}

#endif

}  // namespace
}  // namespace veltrix::testing
