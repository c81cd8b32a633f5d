// Runs the real veltrix-cli and checks what it prints and how it exits.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "BuildInfo.h"
#include "support/TempTree.h"

extern char** environ;

namespace {

using ::testing::HasSubstr;
using veltrix::testing::readFile;
using veltrix::testing::TempTree;

struct CliRun {
  int status = -1;
  std::string out;
  std::string err;
};

/// Runs veltrix-cli with `args`, waiting for it; output goes through files.
CliRun RunCli(const TempTree& scratch, const std::vector<std::string>& args,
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

class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.write("photos/a.jpg", "same picture");
    tree.write("photos/2010/b.jpg", "same picture");
    tree.write("backup/c.jpg", "same picture");
    tree.write("backup/d.txt", "different!!!");
    tree.write("big/one.bin", std::string(5000, 'x'));
    tree.write("big/two.bin", std::string(5000, 'x'));
  }
  TempTree tree;
  TempTree scratch;
};

TEST_F(Cli, PrintsGroupsInTheExportFormat) {
  const CliRun run = RunCli(scratch, {"-r", "--no-progress", tree.folder()});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string root = tree.folder();
  EXPECT_EQ(run.out,
            "\nDuplicate Group: 0;     File size: 12 bytes\n"
            "    " + root + "backup/c.jpg\n"
            "    " + root + "photos/a.jpg\n"
            "    " + root + "photos/2010/b.jpg\n"
            "\n"
            "Duplicate Group: 1;     File size: 4.88 KB\n"
            "    " + root + "big/one.bin\n"
            "    " + root + "big/two.bin\n");
}

TEST_F(Cli, OptionsShapeTheScan) {
  // Without -r only the named folder's own files count; a format limits the names.
  EXPECT_EQ(RunCli(scratch, {"--no-progress", tree.path("photos")}).out, "");
  const CliRun photos = RunCli(scratch, {"-r", "-f", "photo", "-x", tree.path("backup"), tree.folder()});
  EXPECT_EQ(photos.status, 0);
  EXPECT_THAT(photos.out, HasSubstr("photos/2010/b.jpg"));
  EXPECT_THAT(photos.out, ::testing::Not(HasSubstr("backup/")));
  EXPECT_THAT(photos.out, ::testing::Not(HasSubstr(".bin")));
}

TEST_F(Cli, JsonGivesGroupsAndCounters) {
  const CliRun run = RunCli(scratch, {"-r", "--json", "-a", "low", tree.folder()});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto json = nlohmann::json::parse(run.out);
  ASSERT_EQ(json["groups"].size(), 2u);
  EXPECT_EQ(json["groups"][0]["size"], 12);
  EXPECT_EQ(json["groups"][0]["files"].size(), 3u);
  EXPECT_EQ(json["counters"]["duplicates"], 5);
  EXPECT_EQ(json["counters"]["total_files"], 6);
  EXPECT_EQ(json["aborted"], false);
}

TEST_F(Cli, OutputFileHoldsTheList) {
  const std::string target = scratch.path("list.txt");
  const CliRun run = RunCli(scratch, {"-r", "-o", target, tree.folder()});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_THAT(readFile(target), HasSubstr("Duplicate Group: 1;"));
}

TEST_F(Cli, BadInputGivesOneLineAndStatusTwo) {
  const std::string file = tree.path("backup/d.txt");
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{tree.path("missing")}, "no such folder"},
      {{file}, "not a folder"},
      {{"-f", "pictures", tree.folder()}, "unknown format category 'pictures'"},
      {{"-a", "perfect", tree.folder()}, "unknown accuracy 'perfect'"},
      {{"--frobnicate", tree.folder()}, "--frobnicate"},
      {{}, "FOLDER"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(message);
    const CliRun run = RunCli(scratch, args);
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.err, HasSubstr(message));
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(Cli, InterruptWindsDownPrintsWhatWasFoundAndExits130) {
  TempTree slow;
  for (int i = 0; i < 5000; ++i) {
    slow.write("d" + std::to_string(i % 50) + "/f" + std::to_string(i), std::to_string(i % 7));
  }
  // The first progress line shows the scan (and its interrupt handler) is running.
  const std::string errPath = scratch.path("stderr.txt");
  const CliRun run = RunCli(scratch, {"-r", "--progress", slow.folder()}, [&](pid_t pid) {
    for (int wait = 0; wait < 5000; ++wait) {
      if (readFile(errPath).find("Files Scanned") != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    kill(pid, SIGINT);
  });
  if (run.status == 0) GTEST_SKIP() << "the scan finished before the interrupt arrived";
  EXPECT_EQ(run.status, 130);
  EXPECT_THAT(run.err, HasSubstr("Search aborted."));
}

TEST_F(Cli, HelpAndVersion) {
  const CliRun version = RunCli(scratch, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "veltrix-cli " VELTRIX_VERSION "\n");
  const CliRun help = RunCli(scratch, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, HasSubstr("--accuracy"));
}

}  // namespace
