// Runs the real veltrix-cli and checks what it prints and how it exits.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "results/DuplicateListFormats.h"
#include "BuildInfo.h"
#include "CliRun.h"
#include "support/ScopedEnv.h"
#include "support/TempTree.h"

namespace {

using ::testing::HasSubstr;
using veltrix::testing::readFile;
using veltrix::testing::TempTree;
using veltrix::testing::CliRun;
using veltrix::testing::RunCli;
using veltrix::testing::ScopedEnv;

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
  EXPECT_EQ(json["accuracy"], "low");
}

TEST_F(Cli, OutputFileHoldsTheList) {
  const std::string target = scratch.path("list.txt");
  const CliRun run = RunCli(scratch, {"-r", "-o", target, tree.folder()});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_THAT(readFile(target), HasSubstr("Duplicate Group: 1;"));
}

TEST_F(Cli, EveryFormatWritesTheSameListToAFileAsToStandardOutput) {
  // Many groups, so the list is written in many pieces (more than one block).
  for (int i = 0; i < 400; ++i) {
    const std::string content(static_cast<std::size_t>(100 + i), static_cast<char>('a' + i % 26));
    const std::string folder = "many/a folder with a name long enough to fill the list " + std::to_string(i);
    tree.write(folder + "/first", content);
    tree.write(folder + "/second", content);
  }
  for (const std::string_view format : {"", "--json", "-0"}) {  // "": the text list
    SCOPED_TRACE(format);
    std::vector<std::string> args{"-r", "--no-progress", tree.folder()};
    if (!format.empty()) args.insert(args.begin(), std::string(format));
    const CliRun printed = RunCli(scratch, args);
    ASSERT_EQ(printed.status, 0) << printed.err;
    EXPECT_GT(printed.out.size(), std::size_t{64} << 10);
    const std::string target = scratch.path("list-out");
    std::vector<std::string> toFile = args;
    toFile.insert(toFile.begin(), {"-o", target});
    const CliRun written = RunCli(scratch, toFile);
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(readFile(target), printed.out);
  }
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
  for (int i = 0; i < 200; ++i) {
    slow.write("d" + std::to_string(i % 50) + "/f" + std::to_string(i), std::to_string(i % 7));
  }
  // Ctrl-C at the scan's first progress report, while the walk is in its first folder.
  ScopedEnv interrupt("VELTRIX_CLI_INTERRUPT_AT", "scan");
  const CliRun run = RunCli(scratch, {"-r", slow.folder()});
  EXPECT_EQ(run.status, 130);
  EXPECT_THAT(run.err, HasSubstr("Search aborted."));
  // What was found before the interrupt is still printed: here, fewer files
  // than the tree holds were collected, so the list is short or empty.
  EXPECT_LT(std::count(run.out.begin(), run.out.end(), '\n'), 200);
}

TEST_F(Cli, EachExcludeTakesOneFolderAndTheRestAreSearched) {
  TempTree h;
  h.write("a/one.txt", "same");
  h.write("ex/two.txt", "same");
  h.write("b/three.txt", "same");
  const CliRun run = RunCli(scratch, {"-r", h.path("a"), "-x", h.path("ex"), h.path("b")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("b/three.txt"));
  EXPECT_THAT(run.out, ::testing::Not(HasSubstr("ex/two.txt")));
  EXPECT_THAT(RunCli(scratch, {"--help"}).out, HasSubstr("repeatable"));
}

TEST_F(Cli, EveryFolderGivenIsHonouredBeyondTheWindowsLimit) {
  TempTree many;
  std::vector<std::string> args{"-r"};
  for (int i = 0; i < 120; ++i) {
    many.write("d" + std::to_string(i) + "/f.txt", "same");
    many.write("ex" + std::to_string(i) + "/g.txt", "same");
    args.push_back(many.path("d" + std::to_string(i)));
    args.push_back("-x");
    args.push_back(many.path("ex" + std::to_string(i)));
  }
  args.push_back(many.folder());
  const CliRun run = RunCli(scratch, args);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2 + 120);  // header block and 120 files
  EXPECT_THAT(run.out, ::testing::Not(HasSubstr("g.txt")));
}

TEST_F(Cli, FoldersThatCantBeOpenedSayWhy) {
  TempTree odd;
  std::filesystem::create_symlink(odd.path("loop"), odd.path("loop"));
  odd.write("file.txt", "x");
  const std::pair<std::string, std::string> cases[] = {
      {odd.path("loop"), "Too many levels of symbolic links"},
      {odd.path("file.txt/below"), "Not a directory"},
      {odd.path("missing"), "no such folder"},
  };
  for (const auto& [folder, message] : cases) {
    const CliRun run = RunCli(scratch, {folder});
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.err, HasSubstr(message));
  }
}

TEST_F(Cli, NullOptionEndsPathsAndGroupsWithNul) {
  const CliRun run = RunCli(scratch, {"-0", tree.path("big")});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string big = tree.path("big");
  EXPECT_EQ(run.out, big + "/one.bin" + std::string(1, '\0') + big + "/two.bin" + std::string(2, '\0'));
  EXPECT_EQ(RunCli(scratch, {"-0", "--json", tree.folder()}).status, 2);
}

TEST_F(Cli, HostileNamesAreQuotedInTextAndExactInJson) {
  TempTree h;
  h.write("z\n    /tmp/victim/a.txt", "same");
  h.write("x\xff", "same");
  const CliRun text = RunCli(scratch, {"-r", h.folder()});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_THAT(text.out, HasSubstr("    $'" + h.folder() + "z\\n    /tmp/victim/a.txt'\n"));
  EXPECT_THAT(text.out, HasSubstr("    " + h.folder() + "x\xff\n"));
  EXPECT_THAT(text.out, ::testing::Not(HasSubstr("\n    /tmp/victim")));
  EXPECT_EQ(std::count(text.err.begin(), text.err.end(), '\n'), 1);
  EXPECT_THAT(text.err, HasSubstr("$'...' form"));

  const auto json = nlohmann::json::parse(RunCli(scratch, {"-r", "--json", h.folder()}).out);
  EXPECT_EQ(json["accuracy"], "exact");
  const auto& files = json["groups"][0]["files"];
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0]["path_bytes"], veltrix::results::EncodeBase64(h.folder() + "x\xff"));
  EXPECT_EQ(files[1]["path"], h.folder() + "z\n    /tmp/victim/a.txt");
  EXPECT_FALSE(files[1].contains("path_bytes"));
}

TEST_F(Cli, OutputTargetsAreWrittenIntoNotReplaced) {
  const std::string fifo = scratch.path("list.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string fromFifo;
  std::thread reader([&] { fromFifo = readFile(fifo); });
  const CliRun toFifo = RunCli(scratch, {"-o", fifo, tree.path("big")});
  reader.join();
  EXPECT_EQ(toFifo.status, 0) << toFifo.err;
  EXPECT_THAT(fromFifo, HasSubstr("big/two.bin"));
  struct stat info {};
  ASSERT_EQ(::lstat(fifo.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));

  const std::string dangling = scratch.path("dangling.txt");
  std::filesystem::create_symlink(scratch.path("nowhere/list.txt"), dangling);
  const CliRun toDangling = RunCli(scratch, {"-o", dangling, tree.path("big")});
  EXPECT_EQ(toDangling.status, 1);
  EXPECT_THAT(toDangling.err, HasSubstr("does not exist; the link is left as it is"));
  EXPECT_TRUE(std::filesystem::is_symlink(dangling));

  const CliRun toStdout = RunCli(scratch, {"-o", "-", tree.path("big")});
  EXPECT_EQ(toStdout.status, 0);
  EXPECT_THAT(toStdout.out, HasSubstr("big/two.bin"));
  EXPECT_FALSE(std::filesystem::exists(scratch.path("-")));
}

TEST_F(Cli, UnreadableFoldersAreCountedOnStderr) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  TempTree h;
  for (int i = 0; i < 7; ++i) {
    const std::string folder = h.mkdir("locked" + std::to_string(i));
    h.write("locked" + std::to_string(i) + "/f.txt", "x");
    ::chmod(folder.c_str(), 0);
  }
  const CliRun run = RunCli(scratch, {"-r", h.folder()});
  for (int i = 0; i < 7; ++i) ::chmod(h.path("locked" + std::to_string(i)).c_str(), 0700);
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.err, HasSubstr("warning: 7 folders could not be read and were left out:"));
  EXPECT_THAT(run.err, HasSubstr("... and 2 more"));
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

TEST_F(Cli, ScansAtOnceShareTheContentCache) {
  for (int i = 0; i < 400; ++i) {
    const std::string content = std::string(20000, 'c') + std::to_string(i / 2);
    tree.write("many/" + std::to_string(i) + ".bin", content);
  }
  const CliRun reference = RunCli(scratch, {"-r", "--no-progress", "--no-cache", tree.folder()});
  ASSERT_EQ(reference.status, 0) << reference.err;
  EXPECT_FALSE(std::filesystem::exists(std::string(std::getenv("VELTRIX_DATA_DIR")) + "/cache.db"))
      << "--no-cache leaves the cache alone";

  TempTree otherScratch;
  CliRun second;
  const CliRun first = RunCli(scratch, {"-r", "--no-progress", tree.folder()}, [&](pid_t) {
    second = RunCli(otherScratch, {"-r", "--no-progress", tree.folder()});
  });
  for (const CliRun* run : std::vector<const CliRun*>{&first, &second}) {
    EXPECT_EQ(run->status, 0) << run->err;
    EXPECT_EQ(run->out, reference.out);
    EXPECT_THAT(run->err, ::testing::Not(HasSubstr("warning")));
  }

  const CliRun stats = RunCli(scratch, {"--cache-stats"});
  EXPECT_EQ(stats.status, 0) << stats.err;
  EXPECT_THAT(stats.out, HasSubstr("Entries: "));
  EXPECT_THAT(stats.out, HasSubstr("Last scan: 0 hits, "));
  EXPECT_EQ(RunCli(scratch, {"--cache-stats", tree.folder()}).status, 2);
}
