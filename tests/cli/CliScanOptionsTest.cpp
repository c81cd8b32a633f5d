// The command line as a user of other duplicate finders expects it: the
// folder named first is kept, what the filters left out is told, the filters
// and refusals behave, the progress line fits the terminal and the help reads
// like any GNU tool's.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "CliRun.h"
#include "paths/PathHelpers.h"
#include "results/DuplicateListFormats.h"
#include "support/TempTree.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using veltrix::testing::CliRun;
using veltrix::testing::readFile;
using veltrix::testing::RunCli;
using veltrix::testing::TempTree;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// ---- Which copy is kept ----

// "zoneinfo-backup" sorts before "zoneinfo/" byte by byte ('-' < '/'), so
// only the order of the folders given can keep the original.
TEST(CliKeepOrder, TheFolderGivenFirstIsKeptWhicheverWayItsNameSorts) {
  TempTree tree;
  TempTree scratch;
  tree.write("data/zoneinfo/EST", "EST5");
  tree.write("data/zoneinfo-backup/EST", "EST5");
  const std::string original = tree.path("data/zoneinfo");
  const std::string backup = tree.path("data/zoneinfo-backup");

  const struct {
    std::vector<std::string> folders;
    std::string kept, taken;
  } cases[] = {
      {{original, backup}, original + "/EST", backup + "/EST"},
      {{backup, original}, backup + "/EST", original + "/EST"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kept);
    std::vector<std::string> args{"--trash", "--dry-run"};
    args.insert(args.end(), c.folders.begin(), c.folders.end());
    const CliRun run = RunCli(scratch, args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "trash " + c.taken + " (keeps " + c.kept + ")\n");

    // The printed list puts the kept file first, so acting on it later keeps the same one.
    std::vector<std::string> list{"--no-progress"};
    list.insert(list.end(), c.folders.begin(), c.folders.end());
    const std::vector<std::string> lines = Lines(RunCli(scratch, list).out);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], "    " + c.kept);
    EXPECT_EQ(lines[3], "    " + c.taken);
  }
}

TEST(CliKeepOrder, WithinAFolderAndForNestedFoldersTheFirstGivenHoldingTheFileCounts) {
  TempTree tree;
  TempTree scratch;
  tree.write("top/b.txt", "same");
  tree.write("top/inner/a.txt", "same");
  tree.write("top/a.txt", "same");
  // -r with the inner folder named first: its file is kept, then the rest in
  // the list's folder-then-name order.
  const CliRun run = RunCli(scratch, {"-r", "--no-progress", tree.path("top/inner"), tree.path("top")});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[2], "    " + tree.path("top/inner/a.txt"));
  EXPECT_EQ(lines[3], "    " + tree.path("top/a.txt"));
  EXPECT_EQ(lines[4], "    " + tree.path("top/b.txt"));
}

TEST(CliKeepOrder, WithFromTheListOrderDecides) {
  TempTree tree;
  TempTree scratch;
  const std::string a = tree.write("a/f.txt", "same");
  const std::string z = tree.write("z/f.txt", "same");
  const std::string list = scratch.path("list.txt");
  std::ofstream(list) << "\nDuplicate Group: 0;     File size: 4 bytes\n    " << z << "\n    " << a << "\n";
  const CliRun run = RunCli(scratch, {"--from", list, "--trash", "--dry-run"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "trash " + a + " (keeps " + z + ")\n");
}

// ---- What the defaults leave out ----

class LeftOut : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.write(".hidden1", "hidden");
    tree.write(".hidden2", "hidden");
    ::chmod(tree.write("ro1", "read-only").c_str(), 0444);
    ::chmod(tree.write("ro2", "read-only").c_str(), 0444);
    tree.write("empty1", "");
    tree.write("empty2", "");
    tree.write(".folder/inside", "x");
  }
  TempTree tree;
  TempTree scratch;
};

TEST_F(LeftOut, OneLineNamesEachNonZeroCountAndTheOptionsThatTakeThemIn) {
  const CliRun run = RunCli(scratch, {"-r", "--no-progress", tree.folder()});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "Left out: 2 hidden files, 1 hidden folder, 2 read-only files, 2 empty files "
            "(see --hidden, --read-only, --zero-byte)\n");

  const CliRun all = RunCli(scratch, {"-r", "--no-progress", "--hidden", "--read-only", "--zero-byte", tree.folder()});
  EXPECT_EQ(all.status, 0);
  EXPECT_EQ(all.err, "");
  EXPECT_EQ(Lines(all.out).size(), 3u * 4u);  // three groups: a blank line, a header, two files each
}

TEST_F(LeftOut, JsonCarriesTheCountsAndQuietSaysNothing) {
  const CliRun run = RunCli(scratch, {"-r", "--json", tree.folder()});
  ASSERT_EQ(run.status, 0);
  const auto counts = nlohmann::json::parse(run.out)["counters"]["left_out"];
  EXPECT_EQ(counts["hidden_files"], 2);
  EXPECT_EQ(counts["hidden_folders"], 1);
  EXPECT_EQ(counts["read_only_files"], 2);
  EXPECT_EQ(counts["empty_files"], 2);
  EXPECT_EQ(counts["smaller_than_min_size"], 0);

  const CliRun quiet = RunCli(scratch, {"-r", "-q", tree.folder()});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");
}

// ---- Filters ----

class Filters : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.writeFilled("small/a.jpg", 1000, 's');
    tree.writeFilled("small/b.jpg", 1000, 's');
    tree.writeFilled("mid/a.png", 2048, 'm');
    tree.writeFilled("mid/b.png", 2048, 'm');
    tree.writeFilled("big/a.jpg", 3 * 1024 * 1024, 'b');
    tree.writeFilled("big/backup-a.jpg", 3 * 1024 * 1024, 'b');
  }
  /// The files of the groups found with `options`, as paths below the tree.
  std::vector<std::string> Found(const std::vector<std::string>& options, CliRun* run = nullptr) {
    std::vector<std::string> args{"-r", "--json"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(tree.folder());
    const CliRun result = RunCli(scratch, args);
    if (run != nullptr) *run = result;
    EXPECT_EQ(result.status, 0) << result.err;
    std::vector<std::string> files;
    if (result.status != 0) return files;
    const nlohmann::json document = nlohmann::json::parse(result.out);
    for (const auto& group : document["groups"]) {
      for (const auto& file : group["files"]) files.push_back(file["path"].get<std::string>().substr(tree.folder().size()));
    }
    std::sort(files.begin(), files.end());
    return files;
  }
  TempTree tree;
  TempTree scratch;
};

TEST_F(Filters, SizesTakeSuffixesInPowersOf1024) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Found({"--min-size", "1001"}), (V{"big/a.jpg", "big/backup-a.jpg", "mid/a.png", "mid/b.png"}));
  EXPECT_EQ(Found({"--min-size", "2k"}), (V{"big/a.jpg", "big/backup-a.jpg", "mid/a.png", "mid/b.png"}));
  EXPECT_EQ(Found({"--min-size", "2049"}), (V{"big/a.jpg", "big/backup-a.jpg"}));
  EXPECT_EQ(Found({"--max-size", "2K"}), (V{"mid/a.png", "mid/b.png", "small/a.jpg", "small/b.jpg"}));
  EXPECT_EQ(Found({"--min-size", "3M", "--max-size", "3m"}), (V{"big/a.jpg", "big/backup-a.jpg"}));
  EXPECT_EQ(Found({"--max-size", "1G"}).size(), 6u);

  CliRun run;
  Found({"--min-size", "1k", "--max-size", "1M"}, &run);
  const auto counts = nlohmann::json::parse(run.out)["counters"]["left_out"];
  EXPECT_EQ(counts["smaller_than_min_size"], 2);
  EXPECT_EQ(counts["larger_than_max_size"], 2);
  const CliRun text = RunCli(scratch, {"-r", "--min-size", "1k", tree.folder()});
  EXPECT_THAT(text.err, HasSubstr("Left out: 2 files smaller than --min-size\n"));

  for (const std::string bad : {"1.5M", "10X", "-1", "k", "", "99999999999T", "1KB"}) {
    SCOPED_TRACE(bad);
    const CliRun refused = RunCli(scratch, {"--min-size=" + bad, tree.folder()});
    EXPECT_EQ(refused.status, 2);
    EXPECT_THAT(refused.err, HasSubstr("--min-size"));
  }
  const CliRun crossed = RunCli(scratch, {"--min-size", "2k", "--max-size", "1k", tree.folder()});
  EXPECT_EQ(crossed.status, 2);
  EXPECT_THAT(crossed.err, HasSubstr("--max-size is smaller than --min-size"));
}

TEST_F(Filters, NamePatternsAreMatchedOnTheFileName) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Found({"--name", "*.jpg"}), (V{"big/a.jpg", "big/backup-a.jpg", "small/a.jpg", "small/b.jpg"}));
  EXPECT_EQ(Found({"--name", "*.png", "--name", "b*.jpg"}), (V{"mid/a.png", "mid/b.png"}));
  // A pattern is matched against the name alone, not the folders above it.
  EXPECT_EQ(Found({"--name", "big*"}), V{});
  EXPECT_EQ(Found({"--exclude-name", "backup-*", "--exclude-name", "*.png"}), (V{"small/a.jpg", "small/b.jpg"}));

  CliRun run;
  Found({"--name", "*.jpg", "--exclude-name", "b*"}, &run);
  const auto counts = nlohmann::json::parse(run.out)["counters"]["left_out"];
  EXPECT_EQ(counts["not_matching_name"], 2);
  EXPECT_EQ(counts["matching_exclude_name"], 2);
}

TEST(CliFilters, OneFileSystemStaysOffOtherMounts) {
  TempTree tree;
  TempTree scratch;
  tree.write("here/a.txt", "same");
  const std::string mount = tree.mkdir("here/mounted");
  if (::mount("veltrix-test", mount.c_str(), "tmpfs", 0, nullptr) != 0) {
    GTEST_SKIP() << "mounting a tmpfs needs root: " << std::strerror(errno);
  }
  std::ofstream(mount + "/b.txt") << "same";
  const CliRun crossing = RunCli(scratch, {"-r", "--no-progress", tree.folder()});
  const CliRun staying = RunCli(scratch, {"-r", "--no-progress", "-1", tree.folder()});
  const CliRun json = RunCli(scratch, {"-r", "--json", "--one-file-system", tree.folder()});
  ::umount(mount.c_str());
  EXPECT_THAT(crossing.out, HasSubstr("mounted/b.txt"));
  EXPECT_EQ(staying.status, 0);
  EXPECT_EQ(staying.out, "");
  EXPECT_EQ(staying.err, "Left out: 1 folder on another file system\n");
  EXPECT_EQ(nlohmann::json::parse(json.out)["counters"]["left_out"]["folders_on_other_file_systems"], 1);
}

// ---- Refused before any scan ----

TEST(CliRefusals, EachGetsOneLineAndStatusTwoAndNothingChanges) {
  TempTree tree;
  TempTree scratch;
  tree.write("t/a/f1", "same");
  tree.write("t/b/f1", "same");
  tree.mkdir("t/dups");
  const std::string t = tree.path("t");
  fs::create_symlink(t, tree.path("link-to-t"));
  const std::string list = scratch.path("list.txt");
  std::ofstream(list) << "\nDuplicate Group: 0;     File size: 4 bytes\n    " << t << "/a/f1\n    " << t << "/b/f1\n";
  const std::string blocked = scratch.write("blocked", "a file where a folder should be");

  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--from", list, "--trash", "-r"}, "--recursive shapes a scan; --from reads the groups from a list"},
      {{"--from", list, "--trash", "-a", "low"}, "--accuracy shapes a scan"},
      {{"--from", list, "--trash", "--walk-only"}, "--walk-only shapes a scan"},
      {{""}, "an empty folder name was given for FOLDER"},
      {{"--exclude=", t}, "an empty value was given for --exclude"},
      {{"-x", "", t}, "an empty folder name was given for --exclude"},
      {{"-o", "", t}, "an empty file name was given for --output"},
      {{"--from", "", "--trash"}, "an empty file name was given for --from"},
      {{"-r", "-x", t, t}, "covers the search folder"},
      {{"-r", "-x", tree.path("link-to-t"), t}, "covers the search folder"},
      {{"-r", "-x", tree.folder(), t}, "covers the search folder"},
      {{"-r", "--move-to", t + "/dups", t}, "lies inside the search folder"},
      {{"-r", "--move-to", tree.path("link-to-t") + "/dups", t}, "lies inside the search folder"},
      {{"-r", "--move-to", t, t}, "is a search folder"},
      {{"-r", "--move-to", blocked + "/sub", t}, "Not a directory"},
      {{"-r", "-o", scratch.path("nodir/x.txt"), t}, "No such file or directory"},
  };
  const std::size_t filesBefore = std::distance(fs::recursive_directory_iterator(tree.folder()), {});
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(message);
    const CliRun run = RunCli(scratch, args);
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.err, HasSubstr(message));
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(std::distance(fs::recursive_directory_iterator(tree.folder()), {}), filesBefore);
  EXPECT_FALSE(fs::exists(scratch.path("nodir")));

  // A move into the searched tree is fine once that folder is left out.
  const CliRun excluded = RunCli(scratch, {"-r", "-x", t + "/dups", "--move-to", t + "/dups", "--dry-run", t});
  EXPECT_EQ(excluded.status, 0) << excluded.err;
  EXPECT_THAT(excluded.out, HasSubstr("move " + t + "/b/f1 to " + t + "/dups/b/f1"));
}

TEST(CliRefusals, AnOutputFolderThatCantBeWrittenIsKnownBeforeTheScan) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into every folder";
  TempTree tree;
  TempTree scratch;
  tree.write("a", "same");
  tree.write("b", "same");
  const std::string locked = scratch.mkdir("locked");
  ::chmod(locked.c_str(), 0555);
  const CliRun run = RunCli(scratch, {"-o", locked + "/list.txt", tree.folder()});
  const CliRun moveAlone = RunCli(scratch, {"--move-to", locked + "/dups", tree.folder()});
  ::chmod(locked.c_str(), 0755);
  EXPECT_EQ(run.status, 2);
  EXPECT_THAT(run.err, HasSubstr("Permission denied"));
  EXPECT_EQ(moveAlone.status, 2);
  EXPECT_THAT(moveAlone.err, HasSubstr("--move-to: cannot create"));
  EXPECT_THAT(moveAlone.err, HasSubstr("Permission denied"));
}

// ---- Lists read back ----

TEST(CliLists, FromAFifoWaitsForItsWriter) {
  TempTree tree;
  TempTree scratch;
  const std::string a = tree.write("a.txt", "same");
  const std::string b = tree.write("b.txt", "same");
  const std::string fifo = scratch.path("list.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::ofstream(fifo) << "\nDuplicate Group: 0;     File size: 4 bytes\n    " << a << "\n    " << b << "\n";
  });
  const CliRun run = RunCli(scratch, {"--from", fifo, "--trash", "--dry-run"});
  writer.join();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "trash " + b + " (keeps " + a + ")\n");
  EXPECT_THAT(run.err, HasSubstr("1 file would be trashed"));
}

TEST(CliLists, AnEmptyListSaysSo) {
  TempTree scratch;
  const std::string list = scratch.write("empty.txt", "");
  const CliRun run = RunCli(scratch, {"--from", list, "--trash"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_THAT(run.err, HasSubstr("the list holds no groups"));
  EXPECT_THAT(run.err, Not(HasSubstr("trashed")));
}

TEST(CliLists, AJsonEntryWhosePathAndBytesDisagreeIsMalformed) {
  TempTree tree;
  TempTree scratch;
  const std::string a = tree.write("a\xff", "same");
  const std::string b = tree.write("b\xff", "same");
  const std::string other = tree.write("c\xff", "same");
  const auto entry = [](const std::string& shown, const std::string& bytes) {
    return nlohmann::json{{"path", veltrix::paths::DisplayPath(shown)},
                          {"path_bytes", veltrix::results::EncodeBase64(bytes)}};
  };
  nlohmann::json document = {{"groups", {{{"group", 0}, {"size", 4}, {"files", {entry(a, a), entry(b, other)}}}}}};
  const std::string list = scratch.write("list.json", document.dump(1));
  const CliRun run = RunCli(scratch, {"--from", list, "--delete"});
  EXPECT_EQ(run.status, 2);
  EXPECT_THAT(run.err, HasSubstr("\"path\" does not match \"path_bytes\""));
  EXPECT_THAT(run.err, HasSubstr(", line "));
  EXPECT_TRUE(fs::exists(b));
  EXPECT_TRUE(fs::exists(other));
}

// ---- JSON ----

TEST(CliJson, SchemaComesFirstAndTruncatedTellsOfMaxResults) {
  TempTree tree;
  TempTree scratch;
  for (int i = 0; i < 6; ++i) tree.write("f" + std::to_string(i), "same");
  const CliRun whole = RunCli(scratch, {"--json", tree.folder()});
  EXPECT_THAT(whole.out, StartsWith("{\n  \"schema\": 1,\n"));
  const auto document = nlohmann::ordered_json::parse(whole.out);
  EXPECT_EQ(document.back(), false);  // "aborted", last
  EXPECT_EQ(document["truncated"], false);
  const CliRun cut = RunCli(scratch, {"--json", "--max-results", "3", tree.folder()});
  const auto truncated = nlohmann::json::parse(cut.out);
  EXPECT_EQ(truncated["truncated"], true);
  EXPECT_EQ(truncated["counters"]["total_files"], 3);
}

// ---- Progress on a terminal ----

/// Runs veltrix-cli with its stderr on a pseudo-terminal `columns` wide and
/// returns what the terminal received.
std::string RunOnTerminal(const TempTree& scratch, const std::vector<std::string>& args, unsigned short columns) {
  int master = -1;
  int slave = -1;
  struct winsize size {};
  size.ws_col = columns;
  size.ws_row = 24;
  if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) return "<no pty>";
  std::vector<std::string> all{VELTRIX_CLI_PATH};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string outPath = scratch.path("terminal-stdout.txt");
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, slave, 2);
  posix_spawn_file_actions_addclose(&actions, master);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(slave);
  std::string received;
  if (spawned != 0) return "<no spawn>";
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(master, buffer, sizeof buffer);
    if (got <= 0) break;  // EIO once the program closed the terminal
    received.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(master);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return received;
}

TEST(CliProgress, TheLineFitsAnEightyColumnTerminalAndIsClearedAtTheEnd) {
  TempTree tree;
  TempTree scratch;
  for (int i = 0; i < 200; ++i) tree.write("d" + std::to_string(i % 10) + "/f" + std::to_string(i), std::to_string(i % 3));
  // COLUMNS says otherwise: the terminal's own width wins.
  ::setenv("COLUMNS", "200", 1);
  const std::string shown = RunOnTerminal(scratch, {"-r", tree.folder()}, 80);
  ::unsetenv("COLUMNS");
  ASSERT_THAT(shown, HasSubstr("Files Scanned:"));
  // Every redraw starts at the line's beginning and stays within 79 columns,
  // so nothing wraps onto a second line.
  EXPECT_EQ(shown.find('\n'), std::string::npos) << shown;
  std::size_t start = 0;
  while (start < shown.size()) {
    std::size_t end = shown.find('\r', start);
    if (end == std::string::npos) end = shown.size();
    EXPECT_LE(end - start, 79u) << shown.substr(start, end - start);
    start = end + 1;
  }
  // The last thing written is blanks over the line and a return to its start.
  const std::size_t lastReturn = shown.find_last_of('\r', shown.size() - 2);
  ASSERT_NE(lastReturn, std::string::npos);
  EXPECT_EQ(shown.back(), '\r');
  EXPECT_EQ(shown.substr(lastReturn + 1, shown.size() - lastReturn - 2).find_first_not_of(' '), std::string::npos);
}

TEST(CliProgress, ColumnsIsUsedWithoutATerminalAndQuietTurnsTheLineOff) {
  TempTree tree;
  TempTree scratch;
  tree.write("a", "same");
  ::setenv("COLUMNS", "30", 1);
  const CliRun narrow = RunCli(scratch, {"--progress", tree.folder()});
  ::unsetenv("COLUMNS");
  for (const std::string& piece : Lines(narrow.err)) {
    std::size_t start = 0;
    while (start < piece.size()) {
      std::size_t end = piece.find('\r', start);
      if (end == std::string::npos) end = piece.size();
      EXPECT_LE(end - start, 29u) << piece.substr(start, end - start);
      start = end + 1;
    }
  }
  EXPECT_THAT(narrow.err, HasSubstr("Files Scanned:"));
  EXPECT_EQ(RunCli(scratch, {"-q", tree.folder()}).err, "");
}

// ---- Help ----

TEST(CliHelp, ReadsLikeAGnuToolsHelp) {
  TempTree scratch;
  const CliRun run = RunCli(scratch, {"--help"});
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Usage: veltrix-cli [OPTION]... FOLDER...");
  for (const std::string expected :
       {"  -h, --help ", "  -x, --exclude=FOLDER ", "      --min-size=SIZE ", "      --name=GLOB ",
        "      --keep=RULE ", "      --move-to=DIR ", "  -o, --output=FILE ", "      --max-results=N ",
        "  -1, --one-file-system ", "  -q, --quiet "}) {
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(expected, 0) == 0; }))
        << expected;
  }
  for (const std::string group : {"Scan options:", "Output options:", "Action options:", "Other options:"}) {
    EXPECT_THAT(lines, ::testing::Contains(group));
  }
  for (const std::string status : {"  0 ", "  1 ", "  2 ", "  130 "}) {
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(status, 0) == 0; }))
        << status;
  }
  EXPECT_THAT(run.out, Not(HasSubstr("--walk-only")));
  EXPECT_THAT(run.out, Not(HasSubstr("TEXT")));
  EXPECT_THAT(run.out, Not(HasSubstr("Excludes")));
  for (const std::string& line : lines) EXPECT_LE(line.size(), 79u) << line;
  // Still there for the benchmarks.
  EXPECT_NE(RunCli(scratch, {"--walk-only", scratch.folder()}).status, 2);
}

}  // namespace
