#pragma once

// Runs the real veltrix-cli, as a user's shell would, and collects what it
// printed and how it exited.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "support/TempTree.h"

extern char** environ;

namespace veltrix::testing {

struct CliRun {
  int status = -1;
  std::string out;
  std::string err;
};

/// Runs veltrix-cli with `args`, waiting for it; output goes through files in
/// `scratch`. `whileRunning` gets the process id before the wait.
inline CliRun RunCli(const TempTree& scratch, const std::vector<std::string>& args,
                     const std::function<void(pid_t)>& whileRunning = {}) {
  const std::string outPath = scratch.path("stdout.txt");
  const std::string errPath = scratch.path("stderr.txt");
  std::vector<std::string> all{VELTRIX_CLI_PATH};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  CliRun run;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return run;
  posix_spawn_file_actions_destroy(&actions);
  if (whileRunning) whileRunning(pid);
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = readFile(outPath);
  run.err = readFile(errPath);
  return run;
}

}  // namespace veltrix::testing
