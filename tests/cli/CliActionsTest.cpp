// Runs veltrix-cli's actions on temporary trees and checks what stays, what
// went where, what it printed, how it exited and what the log says.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "CliRun.h"
#include "scan/ContentComparison.h"
#include "scan/ScanSettings.h"
#include "support/ScopedEnv.h"
#include "support/TempTree.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using veltrix::testing::CliRun;
using veltrix::testing::readFile;
using veltrix::testing::RunCli;
using veltrix::testing::TempTree;

// Reads VELTRIX_DATA_DIR again at each call, so after a ScopedEnv points it at a test's own
// folder, LogEntries and the journal appended in AnActCutShortIsPutBackAtTheNextStart follow it
// there; a value with or without a trailing slash both work with the fs::path join in LogEntries.
std::string DataFolder() { return std::getenv("VELTRIX_DATA_DIR"); }
// Trashed files are looked up by their bare file name in this folder, e.g. TrashFiles() + "x.txt",
// so a test only finds them if the trashed names differ from one another.
std::string TrashFiles() { return std::string(std::getenv("XDG_DATA_HOME")) + "/Trash/files/"; }

/// The acts actions.log records as done, parsed.
std::vector<nlohmann::json> LogEntries() {
  // Each line of actions.log is parsed as one JSON object and only records whose "type" is "done"
  // are kept, so "run" and "intent" records like those written by the cut-short test don't count;
  // callers compare sizes before and after a run because the log may already hold entries from
  // earlier runs.
  std::vector<nlohmann::json> entries;
  std::istringstream lines(readFile((fs::path(DataFolder()) / "actions.log").string()));
  for (std::string line; std::getline(lines, line);) {
    nlohmann::json entry = nlohmann::json::parse(line);
    if (entry["type"] == "done") entries.push_back(std::move(entry));
  }
  return entries;
}

// Moves the modification time back from now by secondsAgo, so a file set to 300 is older than one
// set to 100; the newest and oldest keep-rules compare exactly these times.
void SetAge(const std::string& path, int secondsAgo) {
  const auto when = fs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo);
  fs::last_write_time(path, when);
}

// lstat reports a symlink's own inode rather than its target's; any path lstat can't read yields
// 0.
ino_t Inode(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

/// Every entry below `root`: content (or "<dir>"), modification time and inode.
std::map<std::string, std::string> Snapshot(const std::string& root) {
  // Keyed by full path, so comparing two snapshots as maps catches a file added, removed or
  // renamed, rewritten with other bytes, touched with a new nanosecond mtime or replaced by a new
  // inode.
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    struct stat st {};
    ::lstat(entry.path().c_str(), &st);
    // Folders get the marker "<dir>" instead of content; FilesOf drops entries by that prefix.
    const std::string what = entry.is_directory() ? "<dir>" : readFile(entry.path().string());
    // Each value reads "content|seconds.nanoseconds|inode"; the undo test cuts at the last '|' to
    // compare everything but the inode.
    entries[entry.path().string()] = what + "|" + std::to_string(st.st_mtim.tv_sec) + "." +
                                     std::to_string(st.st_mtim.tv_nsec) + "|" + std::to_string(st.st_ino);
  }
  return entries;
}

// The next search starts one past each hit, so overlapping matches count: "aaa" holds "aa" twice.
// The tests mostly count "\n" to get the number of printed lines.
std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// ---- Each action with each keep-rule, on one tree ----

struct ActionCase {
  // One of "trash", "delete", "move" or "hardlink"; all but move become the flag "--" + method,
  // while move needs --move-to with a folder.
  std::string method;
  // Passed verbatim after --keep.
  std::string rule;
  std::string keeper;  // relative path of the file that stays
};

// Holds no state of its own; each parameterized test builds its own trees.
class EachActionAndRule : public ::testing::TestWithParam<ActionCase> {};

// The three copies differ both in age and in path length, so each keep-rule singles out a known
// keeper; the unique fourth file must survive, and exactly two acts must be printed, summarized
// and logged.
TEST_P(EachActionAndRule, TheKeeperStaysAndTheOthersAreHandledAndLogged) {
  const ActionCase& c = GetParam();
  TempTree tree;
  TempTree scratch;
  const std::string content = "the same words";
  // Ages 300, 100 and 500 seconds make b the newest and c the oldest; the relative paths are 7, 17
  // and 14 characters long, so under one common tree prefix a/x.txt is the shortest and
  // b/longer-name.txt the longest path.
  const std::vector<std::pair<std::string, int>> copies{
      {"a/x.txt", 300}, {"b/longer-name.txt", 100}, {"c/deeper/z.txt", 500}};
  for (const auto& [relative, age] : copies) SetAge(tree.write(relative, content), age);
  tree.write("d/alone.txt", "unique words!!");
  // The move target lies in the scratch tree, outside the scanned folder, and ends in a slash so
  // that appending a relative path gives the expected destination.
  const std::string moved = scratch.path("moved") + "/";
  std::vector<std::string> args{"-r", "--no-progress", "--keep", c.rule};
  if (c.method == "move") {
    args.insert(args.end(), {"--move-to", moved});
  } else {
    args.push_back("--" + c.method);
  }
  args.push_back(tree.folder());
  // Taken before the run so the two new "done" records sit at indexes logBefore and logBefore + 1.
  const std::size_t logBefore = LogEntries().size();

  const CliRun run = RunCli(scratch, args);
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string keeper = tree.path(c.keeper);
  // The keeper must keep its content whatever the action did to the other names.
  EXPECT_EQ(readFile(keeper), content);
  EXPECT_EQ(readFile(tree.path("d/alone.txt")), "unique words!!");
  for (const auto& [relative, age] : copies) {
    if (relative == c.keeper) continue;
    const std::string path = tree.path(relative);
    const std::string name = fs::path(relative).filename().string();
    SCOPED_TRACE(relative);
    if (c.method == "trash") {
      EXPECT_FALSE(fs::exists(path));
      // The trashed copies are x.txt, longer-name.txt and z.txt minus the keeper, all distinct
      // names, so looking one up by name in the trash is unambiguous.
      EXPECT_EQ(readFile(TrashFiles() + name), content);
    } else if (c.method == "delete") {
      EXPECT_FALSE(fs::exists(path));
    } else if (c.method == "move") {
      EXPECT_FALSE(fs::exists(path));
      EXPECT_EQ(readFile(moved + relative), content);  // the layout below the search folder is kept
      EXPECT_THAT(run.out, HasSubstr("move " + path + " to " + moved + relative + " (keeps " + keeper + ")\n"));
    } else if (c.method == "hardlink") {
      // After hard-linking, the duplicate's name points at the keeper's inode and still reads the
      // same content.
      EXPECT_EQ(Inode(path), Inode(keeper));
      EXPECT_EQ(readFile(path), content);
    }
    if (c.method != "move") {
      // Every action but move prints "<method> <path> (keeps <keeper>)"; move's line also names
      // its destination and is checked above.
      EXPECT_THAT(run.out, HasSubstr(c.method + " " + path + " (keeps " + keeper + ")\n"));
    }
  }
  // Two of the three copies are handled, whichever rule picks the keeper.
  EXPECT_THAT(run.err, HasSubstr("2 files"));

  const std::vector<nlohmann::json> log = LogEntries();
  // ASSERT rather than EXPECT, so the loop below never indexes past the end of the log.
  ASSERT_EQ(log.size(), logBefore + 2);
  for (std::size_t k = logBefore; k < log.size(); ++k) {
    EXPECT_EQ(log[k]["action"], c.method);
    EXPECT_EQ(log[k]["keeper"], keeper);
    if (c.method == "trash") {
      // Trash and move records carry a "to" path; only these two methods are checked for it.
      EXPECT_THAT(log[k]["to"].get<std::string>(), HasSubstr("/Trash/files/"));
    }
    if (c.method == "move") {
      EXPECT_THAT(log[k]["to"].get<std::string>(), HasSubstr(moved));
    }
  }
}

// Builds 4 methods times 5 rules, 20 cases; the keeper column has to agree with the ages and path
// lengths written in the test body.
std::vector<ActionCase> AllActionCases() {
  const std::pair<std::string, std::string> rules[] = {{"first", "a/x.txt"},
                                                       {"newest", "b/longer-name.txt"},
                                                       {"oldest", "c/deeper/z.txt"},
                                                       {"shortest-path", "a/x.txt"},
                                                       {"longest-path", "b/longer-name.txt"}};
  std::vector<ActionCase> cases;
  // Each string literal is copied into a std::string so that method + "_" and the ActionCase
  // fields take a std::string.
  for (const std::string method : {"trash", "delete", "move", "hardlink"}) {
    for (const auto& [rule, keeper] : rules) cases.push_back({method, rule, keeper});
  }
  return cases;
}

// gtest names accept only letters, digits and underscores, so the generator turns e.g. hardlink
// with shortest-path into "hardlink_shortest_path".
INSTANTIATE_TEST_SUITE_P(Cli, EachActionAndRule, ::testing::ValuesIn(AllActionCases()),
                         [](const auto& info) {
                           std::string name = info.param.method + "_" + info.param.rule;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// ---- --keep-in ----

TEST(CliActions, KeepInKeepsEveryFileThereAndFallsBackToKeepElsewhere) {
  // Three groups cover the cases: "one" has a single copy under --keep-in, "two" has all of its
  // copies there, and "three" has none, so there the --keep newest rule decides.
  TempTree tree;
  TempTree scratch;
  tree.write("keep/a.txt", "one");
  tree.write("other/a.txt", "one");
  tree.write("other/b.txt", "one");
  tree.write("keep/p.txt", "two");
  tree.write("keep/q/p.txt", "two");
  // The x copy is set 100 seconds back and the y copy 10, so newest keeps y/m.txt and deletes
  // x/m.txt.
  SetAge(tree.write("x/m.txt", "three"), 100);
  SetAge(tree.write("y/m.txt", "three"), 10);

  const CliRun run =
      RunCli(scratch, {"-r", "--delete", "--keep", "newest", "--keep-in", tree.path("keep"), tree.folder()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::exists(tree.path("keep/a.txt")));
  EXPECT_FALSE(fs::exists(tree.path("other/a.txt")));
  EXPECT_FALSE(fs::exists(tree.path("other/b.txt")));
  EXPECT_TRUE(fs::exists(tree.path("keep/p.txt")));  // all under --keep-in: left alone
  EXPECT_TRUE(fs::exists(tree.path("keep/q/p.txt")));
  EXPECT_FALSE(fs::exists(tree.path("x/m.txt")));  // none under it: --keep newest
  EXPECT_TRUE(fs::exists(tree.path("y/m.txt")));
  // Exactly the three deletions: other/a.txt, other/b.txt and x/m.txt; the "two" group prints
  // nothing.
  EXPECT_EQ(Count(run.out, "\n"), 3u);
}

// ---- A dry run touches nothing ----

class DryRun : public ::testing::TestWithParam<std::vector<std::string>> {};

// Two groups, three "same" files and two 70000-byte files, give a plan of 2 + 1 = 3 acts; the
// snapshot also holds times and inodes, so even a touch or relink counts as a change.
TEST_P(DryRun, PrintsThePlanAndLeavesTheTreeByteIdentical) {
  TempTree tree;
  TempTree scratch;
  tree.write("a/one.txt", "same");
  tree.write("b/one.txt", "same");
  tree.write("b/two.txt", "same");
  tree.write("c/big.bin", std::string(70000, 'q'));
  tree.write("d/big.bin", std::string(70000, 'q'));
  const auto before = Snapshot(tree.folder());
  const std::size_t logBefore = LogEntries().size();
  std::vector<std::string> args = GetParam();
  for (std::string& arg : args) {
    // The parameters are built before any scratch folder exists, so the placeholder is swapped for
    // a path here; that target must still be missing after the dry run.
    if (arg == "TARGET") arg = scratch.path("target");
  }
  // The dry run, the recursion and the folder are common to every action and go after the action's
  // own flags.
  args.insert(args.end(), {"--dry-run", "-r", tree.folder()});

  const CliRun run = RunCli(scratch, args);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Snapshot(tree.folder()), before);
  EXPECT_EQ(LogEntries().size(), logBefore);
  EXPECT_FALSE(fs::exists(scratch.path("target")));
  EXPECT_EQ(Count(run.out, "\n"), 3u);
  // The leading space makes it match the path as a printed argument after the action word, not as
  // part of the keeper's "(keeps ...)" text.
  EXPECT_THAT(run.out, HasSubstr(" " + tree.path("b/one.txt")));
  EXPECT_THAT(run.out, HasSubstr("(keeps " + tree.path("a/one.txt") + ")"));
  EXPECT_THAT(run.err, HasSubstr("Dry run: 3 files would be"));
}

INSTANTIATE_TEST_SUITE_P(Cli, DryRun,
                         ::testing::Values(std::vector<std::string>{"--trash"}, std::vector<std::string>{"--delete"},
                                           std::vector<std::string>{"--move-to", "TARGET"},
                                           std::vector<std::string>{"--hardlink"}));

// ---- Acting on a reviewed list ----

/// g/a.txt, g/b.txt, g/c.txt alike, and h/1.bin, h/2.bin alike.
void WriteTwoGroups(TempTree& tree) {
  // The two groups hold different contents so they can't merge; the text-list edit and the JSON
  // edit below both rely on this layout.
  for (const char* name : {"g/a.txt", "g/b.txt", "g/c.txt"}) tree.write(name, "same words");
  for (const char* name : {"h/1.bin", "h/2.bin"}) tree.write(name, "other words");
}

// The reviewed list is checked as plain text with LF endings, the same text rewritten with CRLF
// endings, and the JSON form.
enum class ListKind { TextLf, TextCrLf, Json };

class FromList : public ::testing::TestWithParam<ListKind> {};

TEST_P(FromList, AnEditedListSparesTheFilesTakenOut) {
  TempTree tree;
  TempTree scratch;
  WriteTwoGroups(tree);
  const std::string list = scratch.path("list");
  const bool json = GetParam() == ListKind::Json;
  std::vector<std::string> listArgs{"-r", "-o", list, tree.folder()};
  // --json goes first so the list written with -o is the JSON form.
  if (json) listArgs.insert(listArgs.begin(), "--json");
  ASSERT_EQ(RunCli(scratch, listArgs).status, 0);

  // The user spares g/c.txt by taking its line out.
  std::string text = readFile(list);
  const std::string spared = tree.path("g/c.txt");
  if (json) {
    auto document = nlohmann::json::parse(text);
    // The edit expects group g at index 0 of "groups" and removes the entry whose path is the
    // spared file.
    auto& files = document["groups"][0]["files"];
    files.erase(std::remove_if(files.begin(), files.end(), [&](const auto& f) { return f["path"] == spared; }),
                files.end());
    // Dumped with a one-space indent, so reading the list can't depend on the layout it wrote
    // itself.
    text = document.dump(1);
  } else {
    // In the text list each file line is four spaces, the path and a newline; the erase below
    // takes spared.size() + 5 characters to drop exactly that line.
    const std::size_t at = text.find("    " + spared + "\n");
    ASSERT_NE(at, std::string::npos);
    text.erase(at, spared.size() + 5);
    if (GetParam() == ListKind::TextCrLf) {
      std::string crlf;
      // Every LF, group headers included, becomes CRLF, so reading the list has to cope with a
      // trailing '\r' on each line.
      for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
      text = crlf;
    }
  }
  // Written in binary mode so the bytes reach the file exactly as edited.
  std::ofstream(list, std::ios::binary) << text;

  // No folder is given: the files and groups come only from the edited list.
  const CliRun run = RunCli(scratch, {"--from", list, "--delete"});
  EXPECT_EQ(run.status, 0) << run.err << run.out;
  // With g/c.txt gone from the list, group g is a/b with a kept and b deleted, and group h keeps
  // 1.bin and deletes 2.bin.
  EXPECT_TRUE(fs::exists(spared));
  EXPECT_TRUE(fs::exists(tree.path("g/a.txt")));
  EXPECT_FALSE(fs::exists(tree.path("g/b.txt")));
  EXPECT_TRUE(fs::exists(tree.path("h/1.bin")));
  EXPECT_FALSE(fs::exists(tree.path("h/2.bin")));
  EXPECT_THAT(run.out, HasSubstr("delete " + tree.path("g/b.txt") + " (keeps " + tree.path("g/a.txt") + ")\n"));
}

INSTANTIATE_TEST_SUITE_P(Cli, FromList, ::testing::Values(ListKind::TextLf, ListKind::TextCrLf, ListKind::Json));

TEST(CliActions, AMalformedListNamesItsLineAndChangesNothing) {
  TempTree tree;
  TempTree scratch;
  tree.write("a.txt", "same");
  tree.write("b.txt", "same");
  const std::string list = scratch.path("list.txt");
  // The header follows the text list format "Duplicate Group: N;     File size: S bytes", and S is
  // 4 here, the length of "same".
  std::ofstream(list) << "\nDuplicate Group: 0;     File size: 4 bytes\n    " << tree.path("a.txt") << "\n    "
                      << tree.path("b.txt") << "\nnot a list line\n";
  const auto before = Snapshot(tree.folder());
  const CliRun run = RunCli(scratch, {"--from", list, "--delete"});
  EXPECT_EQ(run.status, 2);
  EXPECT_THAT(run.err, HasSubstr("line 5"));
  // A single line on stderr, nothing on stdout and an unchanged tree show that the whole list is
  // read and checked before anything is done.
  EXPECT_EQ(Count(run.err, "\n"), 1u);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(Snapshot(tree.folder()), before);
}

TEST(CliActions, FilesEditedAfterTheListAreNoDuplicatesAndStayEvenWhenTheLastCopyIsAllowed) {
  TempTree tree;
  TempTree scratch;
  WriteTwoGroups(tree);
  const std::string list = scratch.path("list.txt");
  ASSERT_EQ(RunCli(scratch, {"-r", "-o", list, tree.folder()}).status, 0);
  tree.write("g/b.txt", "SAME words");  // a duplicate edited: now its own content
  tree.write("h/1.bin", "OTHER words");  // the keeper edited: 2.bin is no copy of it

  // The second pass shows that --allow-last-copy does not override the contents check: both files
  // are still skipped, and status 1 follows from the skips.
  for (const bool allow : {false, true}) {
    SCOPED_TRACE(allow ? "--allow-last-copy" : "default");
    std::vector<std::string> args{"--from", list, "--delete"};
    if (allow) args.push_back("--allow-last-copy");
    const CliRun run = RunCli(scratch, args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(readFile(tree.path("g/b.txt")), "SAME words");
    // Deleted by the first pass and still absent after the second.
    EXPECT_FALSE(fs::exists(tree.path("g/c.txt")));
    EXPECT_EQ(readFile(tree.path("h/2.bin")), "other words");
    EXPECT_THAT(run.out, HasSubstr("skip " + tree.path("g/b.txt") + ": not a duplicate: its contents differ\n"));
    EXPECT_THAT(run.out, HasSubstr("skip " + tree.path("h/2.bin") + ": not a duplicate: its contents differ\n"));
  }
}

// The keeper 1.bin is edited after listing, which leaves 2.bin and 3.bin as the last two copies of
// the listed content.
TEST(CliActions, ALastCopyStaysUnlessAllowedAndThenTheLogNamesNoKeeper) {
  TempTree tree;
  TempTree scratch;
  for (const char* name : {"h/1.bin", "h/2.bin", "h/3.bin"}) tree.write(name, "other words");
  const std::string list = scratch.path("list.txt");
  ASSERT_EQ(RunCli(scratch, {"-r", "-o", list, tree.folder()}).status, 0);
  tree.write("h/1.bin", "OTHER words");  // the keeper edited: 2 and 3 are the last copies

  const CliRun run = RunCli(scratch, {"--from", list, "--delete"});
  EXPECT_EQ(run.status, 1);
  // One of them stays, and is the copy the other keeps.
  EXPECT_THAT(run.out, HasSubstr("skip " + tree.path("h/2.bin") + ": the last remaining copy\n"));
  // 3.bin is deleted against 2.bin, which is kept as the last copy rather than deleted.
  EXPECT_THAT(run.out, HasSubstr("delete " + tree.path("h/3.bin") + " (keeps " + tree.path("h/2.bin") + ")\n"));
  EXPECT_EQ(readFile(tree.path("h/2.bin")), "other words");

  // Allowed, the last copies go too.
  tree.write("h/3.bin", "other words");
  const std::size_t logBefore = LogEntries().size();
  const CliRun allowed = RunCli(scratch, {"--from", list, "--delete", "--allow-last-copy"});
  EXPECT_FALSE(fs::exists(tree.path("h/2.bin")));
  EXPECT_FALSE(fs::exists(tree.path("h/3.bin")));
  EXPECT_THAT(allowed.out, HasSubstr("delete " + tree.path("h/3.bin") + " (the last copy)\n"));
  // 1.bin was edited after listing, so it is no copy and is left with its new content.
  EXPECT_EQ(readFile(tree.path("h/1.bin")), "OTHER words");
  const auto log = LogEntries();
  ASSERT_EQ(log.size(), logBefore + 2);
  // With no copy left there is nothing to name, so the last record's keeper is the empty string.
  EXPECT_EQ(log.back()["keeper"], "");
}

// ---- Sampled matches are compared byte for byte ----

TEST(CliActions, ALowFalseMatchIsRefusedAndJsonSaysWhy) {
  TempTree tree;
  TempTree scratch;
  // 1 << 20 is 1048576 bytes, a size where the low accuracy reads only the sampled positions.
  const std::int64_t size = 1 << 20;
  // These are the positions low accuracy reads for a file of this size, as computed by the scan
  // code itself.
  const auto sampled = veltrix::scan::SamplePositions(size, veltrix::scan::kAccuracyLow.samples());
  const std::set<std::int64_t> positions(sampled.begin(), sampled.end());
  // The search starts from the middle, 524288, and moves forward while the set holds the next
  // position.
  std::int64_t unsampled = size / 2;
  while (positions.count(unsampled + 1) > 0) ++unsampled;
  std::string content(size, 'z');
  tree.write("false/one.bin", content);
  // The two files differ in just this one byte; the assert below checks that the low-accuracy scan
  // still lists them together, so the refusal that follows has to come from the byte-for-byte
  // comparison done before acting.
  content[unsampled] = 'Y';
  tree.write("false/two.bin", content);
  tree.write("true/one.txt", "really equal");
  tree.write("true/two.txt", "really equal");
  ASSERT_THAT(RunCli(scratch, {"-r", "-a", "low", tree.folder()}).out, HasSubstr("false/two.bin"));

  const CliRun run = RunCli(scratch, {"-r", "-a", "low", "--trash", "--json", tree.folder()});
  // Status 1 because one planned act was skipped while the other went ahead.
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(fs::exists(tree.path("false/one.bin")));
  EXPECT_TRUE(fs::exists(tree.path("false/two.bin")));
  EXPECT_FALSE(fs::exists(tree.path("true/two.txt")));
  const auto json = nlohmann::json::parse(run.out);
  ASSERT_EQ(json["done"].size(), 1u);
  EXPECT_EQ(json["done"][0]["path"], tree.path("true/two.txt"));
  EXPECT_EQ(json["done"][0]["keeper"], tree.path("true/one.txt"));
  ASSERT_EQ(json["skipped"].size(), 1u);
  EXPECT_EQ(json["skipped"][0]["path"], tree.path("false/two.bin"));
  EXPECT_EQ(json["skipped"][0]["reason"], "not a duplicate: its contents differ");
  EXPECT_EQ(json["summary"]["done"], 1);
  // 12 is the length of "really equal", the only file trashed.
  EXPECT_EQ(json["summary"]["bytes_freed"], 12);
  EXPECT_EQ(json["interrupted"], false);
  // rfind with position 0 is a starts-with test: the JSON must open with the schema field at a
  // two-space indent.
  EXPECT_EQ(run.out.rfind("{\n  \"schema\": 1,", 0), 0u) << "the schema comes first";
}

// ---- Links ----

/// A fresh folder in /dev/shm (a tmpfs), removed at the end.
class ShmFolder {
 public:
  // mkdtemp fills in the XXXXXX in place; if it fails, path_ stays empty, and the test skips on an
  // empty path.
  ShmFolder() {
    char name[] = "/dev/shm/veltrix-test-XXXXXX";
    if (::mkdtemp(name) != nullptr) path_ = std::string(name) + "/";
  }
  // Removal errors go into an error_code, so the destructor doesn't throw; an empty path means
  // nothing was made.
  ~ShmFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

TEST(CliActions, HardlinkRefusesOtherFileSystemsOtherPermissionsAndNamesAlreadyLinked) {
  TempTree tree;
  TempTree scratch;
  ShmFolder shm;
  // Two folders on one file system share st_dev, so comparing the shm folder with the temporary
  // tree tells whether a cross-file-system link can be tried.
  struct stat shmStat {}, tmpStat {};
  if (shm.path().empty() || ::stat(shm.path().c_str(), &shmStat) != 0 ||
      ::stat(tree.folder().c_str(), &tmpStat) != 0 || shmStat.st_dev == tmpStat.st_dev) {
    GTEST_SKIP() << "needs /dev/shm on another file system than the temporary folder";
  }
  const std::string inShm = shm.path() + "copy.txt";
  std::ofstream(inShm) << "same words";
  const std::string inTmp = tree.write("fs/copy.txt", "same words");
  const std::string open = tree.write("mode/a.txt", "other words");
  const std::string closed = tree.write("mode/b.txt", "other words");
  ::chmod(open.c_str(), 0644);
  ::chmod(closed.c_str(), 0600);
  const auto before = Snapshot(tree.folder());

  const CliRun run = RunCli(scratch, {"-r", "--hardlink", shm.path(), tree.folder()});
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.out, HasSubstr("skip " + inTmp + ": on another file system than the kept file\n"));
  EXPECT_THAT(run.out, HasSubstr("skip " + closed + ": owner, group or permissions differ from the kept file\n"));
  // Both refusals leave every name, time and inode in the tree as it was; the file in the shm
  // folder isn't part of the snapshot.
  EXPECT_EQ(Snapshot(tree.folder()), before);

  // A list may name two links of one file: that name is left alone, the real copy is linked.
  const std::string link = tree.path("mode/a-link.txt");
  // The new link shares open's inode, so listing open, link and copy puts two names of one file
  // into one group.
  ASSERT_EQ(::link(open.c_str(), link.c_str()), 0);
  // Set to 0644 to match the kept file, so the permission check lets this copy be linked.
  const std::string copy = tree.write("mode/c.txt", "other words");
  ::chmod(copy.c_str(), 0644);
  const std::string list = scratch.path("list.txt");
  std::ofstream(list) << "\nDuplicate Group: 0;     File size: 11 bytes\n    " << open << "\n    " << link << "\n    "
                      << copy << "\n";
  const CliRun linked = RunCli(scratch, {"--from", list, "--hardlink"});
  // Status 1 because the second name of the kept file is skipped even though the copy is linked.
  EXPECT_EQ(linked.status, 1);
  EXPECT_THAT(linked.out, HasSubstr("skip " + link + ": already the same file as the kept one\n"));
  EXPECT_EQ(Inode(copy), Inode(open));
}

// The test expects the temporary folder's file system to be unable to share extents; the refusal
// must leave the tree and the action log untouched.
TEST(CliActions, ReflinkWithoutFileSystemSupportSaysSoAndChangesNothing) {
  TempTree tree;
  TempTree scratch;
  tree.write("a.bin", std::string(70000, 'r'));
  tree.write("b.bin", std::string(70000, 'r'));
  const auto before = Snapshot(tree.folder());
  const std::size_t logBefore = LogEntries().size();
  const CliRun run = RunCli(scratch, {"--reflink", tree.folder()});
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.out, HasSubstr("fail " + tree.path("b.bin") + ": this file system can't share extents"));
  EXPECT_THAT(run.out, HasSubstr("nothing was changed"));
  EXPECT_EQ(Snapshot(tree.folder()), before);
  EXPECT_EQ(LogEntries().size(), logBefore);
}

/// The physical address of a file's first extent.
std::uint64_t FirstExtent(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return 0;
  // The zeroed vector gives room for the fiemap header plus one extent and leaves fm_start and the
  // reserved fields at zero.
  std::vector<char> buffer(sizeof(fiemap) + sizeof(fiemap_extent));
  auto* map = reinterpret_cast<fiemap*>(buffer.data());
  // An all-ones length maps from the start of the file to its end.
  map->fm_length = ~0ULL;
  // FIEMAP_FLAG_SYNC flushes the file first, so freshly written data already has physical extents
  // to report.
  map->fm_flags = FIEMAP_FLAG_SYNC;
  map->fm_extent_count = 1;
  const bool ok = ::ioctl(fd, FS_IOC_FIEMAP, map) == 0 && map->fm_mapped_extents > 0;
  ::close(fd);
  // 0 when the file can't be opened, the ioctl fails or nothing is mapped; the test checks for
  // nonzero before comparing two files.
  return ok ? map->fm_extents[0].fe_physical : 0;
}

TEST(CliActions, ReflinkOnBtrfsSharesTheExtents) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a btrfs image needs root";
  TempTree tree;
  TempTree scratch;
  const std::string image = tree.path("btrfs.img");
  const std::string mount = tree.mkdir("mnt");
  const std::string quiet = " >/dev/null 2>&1";
  // The image is made sparse at 300M inside the temporary tree, formatted and loop-mounted; any
  // step failing skips the test instead of failing it.
  if (std::system(("truncate -s 300M " + image + quiet).c_str()) != 0 ||
      std::system(("mkfs.btrfs -q " + image + quiet).c_str()) != 0 ||
      std::system(("mount -o loop " + image + " " + mount + quiet).c_str()) != 0) {
    GTEST_SKIP() << "no btrfs image could be made and mounted (btrfs-progs, loop devices)";
  }
  // 3 << 20 is 3145728 bytes, filled from an index formula so the bytes vary across the file.
  std::string content(3 << 20, '\0');
  for (std::size_t k = 0; k < content.size(); ++k) content[k] = static_cast<char>((k * 7919) >> 5);
  std::ofstream(mount + "/a.bin", std::ios::binary) << content;
  std::ofstream(mount + "/b.bin", std::ios::binary) << content;
  // Written separately, the two files must start on different extents before the reflink.
  EXPECT_NE(FirstExtent(mount + "/a.bin"), FirstExtent(mount + "/b.bin"));

  const CliRun run = RunCli(scratch, {"--reflink", mount});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_THAT(run.out, HasSubstr("reflink " + mount + "/b.bin (keeps " + mount + "/a.bin)"));
  // A zero here would mean the extent lookup failed, which would make the equality below
  // meaningless.
  EXPECT_NE(FirstExtent(mount + "/a.bin"), 0u);
  EXPECT_EQ(FirstExtent(mount + "/a.bin"), FirstExtent(mount + "/b.bin"));
  EXPECT_EQ(readFile(mount + "/b.bin"), content);
  EXPECT_EQ(LogEntries().back()["action"], "reflink");
  // All the checks after mounting are EXPECTs, which don't return early, so the unmount is always
  // reached.
  if (std::system(("umount " + mount + quiet).c_str()) != 0) ADD_FAILURE() << "umount " << mount;
}

// ---- Ctrl-C ----

TEST(CliActions, InterruptDuringAMoveFinishesTheFileInHandAndStops) {
  TempTree tree;
  TempTree scratch;
  // 200 groups, each pairing a/i with b/i, give far more moves than the 25 that run before the
  // interrupt.
  constexpr int kGroups = 200;
  for (int i = 0; i < kGroups; ++i) {
    const std::string content = "content " + std::to_string(i);
    tree.write("a/" + std::to_string(i), content);
    tree.write("b/" + std::to_string(i), content);
  }
  const std::string target = scratch.path("moved") + "/";
  const std::size_t logBefore = LogEntries().size();
  // Ctrl-C once the 25th move is reported.
  constexpr std::size_t kInterruptedAfter = 25;
  // The interrupt is requested through the environment of the run as the step after which it
  // fires.
  const veltrix::testing::ScopedEnv interrupt("VELTRIX_CLI_INTERRUPT_AT",
                                              "step:" + std::to_string(kInterruptedAfter));
  const CliRun run = RunCli(scratch, {"-r", "--move-to", target, tree.folder()});
  // 130 is the usual shell status for a process ended by SIGINT, 128 + 2.
  EXPECT_EQ(run.status, 130) << run.err;
  EXPECT_THAT(run.err, HasSubstr("Interrupted"));
  // Counting "\nmove " misses a line at the very start of the output, so a leading "move " adds
  // one.
  const std::size_t moved = Count(run.out, "\nmove ") + (run.out.rfind("move ", 0) == 0 ? 1 : 0);
  EXPECT_EQ(moved, kInterruptedAfter);
  EXPECT_LT(moved, static_cast<std::size_t>(kGroups));
  std::size_t atTarget = 0;
  for (int i = 0; i < kGroups; ++i) {
    const bool there = fs::exists(tree.path("b/" + std::to_string(i)));
    const bool away = fs::exists(target + "b/" + std::to_string(i));
    // Each duplicate is in exactly one place, so the file being moved when the interrupt came was
    // finished and not lost or doubled.
    EXPECT_NE(there, away) << i;  // never both, never neither
    EXPECT_TRUE(fs::exists(tree.path("a/" + std::to_string(i))));
    atTarget += away ? 1 : 0;
  }
  EXPECT_EQ(atTarget, moved);
  // One "done" record per finished move, none for the moves that never ran.
  EXPECT_EQ(LogEntries().size(), logBefore + moved);
  for (const auto& entry : fs::recursive_directory_iterator(tree.folder())) {
    // No temporary ".veltrix-" names may be left in the tree after stopping.
    EXPECT_THAT(entry.path().filename().string(), Not(HasSubstr(".veltrix-")));
  }
}

// ---- Bad input ----

TEST(CliActions, BadActionInputGivesOneLineStatusTwoAndChangesNothing) {
  TempTree tree;
  TempTree scratch;
  tree.write("a.txt", "same");
  tree.write("b.txt", "same");
  const std::string file = tree.path("a.txt");
  const std::string folder = tree.folder();
  const std::string list = scratch.path("list.txt");
  // An empty list; it only has to exist for the cases that fail on how arguments combine.
  std::ofstream(list) << "";
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--trash", "--delete", folder}, "choose one action"},
      {{"--keep", "newest", folder}, "--keep needs an action"},
      {{"--dry-run", folder}, "--dry-run needs an action"},
      {{"--from", list}, "--from needs an action"},
      {{"--trash", "--keep", "biggest", folder}, "unknown keep-rule 'biggest'"},
      {{"--trash", "--from", list, folder}, "give no FOLDER with it"},
      {{"--trash", "-o", scratch.path("out.txt"), folder}, "-o writes the list"},
      {{"--trash", "--keep-in", tree.path("missing"), folder}, "--keep-in: no such folder"},
      {{"--move-to", file, folder}, "--move-to: not a folder"},
      {{"--trash", "--from", scratch.path("missing.txt")}, "cannot read"},
      {{"--trash"}, "FOLDER is required"},
      {{"--force", "--trash", folder}, "--force goes with --delete"},
      {{"--undo", "--trash", folder}, "can't be combined with --undo"},
      {{"--runs", "--recover"}, "choose one of --undo, --runs and --recover"},
      {{"--undo", "no-such-run"}, "no run no-such-run"},
  };
  const auto before = Snapshot(folder);
  // Each case must exit 2 with exactly one stderr line and an empty stdout; the tree is compared
  // once after all cases.
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(message);
    const CliRun run = RunCli(scratch, args);
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.err, HasSubstr(message));
    EXPECT_EQ(Count(run.err, "\n"), 1u);
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(Snapshot(folder), before);
}

TEST(CliActions, ARelativeMoveTargetWithNoCurrentFolderIsRefusedNotTakenFromTheTop) {
  TempTree tree;
  TempTree scratch;
  tree.write("a/x.txt", "same");
  tree.write("b/x.txt", "same");
  const std::string gone = scratch.mkdir("gone");
  const fs::path back = fs::current_path();
  // The test process changes into the folder and then removes it, and the program is started from
  // there.
  ASSERT_EQ(::chdir(gone.c_str()), 0);
  fs::remove(gone);  // the program starts in a folder that no longer exists
  const auto before = Snapshot(tree.folder());
  const CliRun run = RunCli(scratch, {"-r", "--move-to", "dups", tree.folder()});
  // The old folder is restored before any check, so a failing EXPECT can't leave the test process
  // in a removed folder.
  fs::current_path(back);
  EXPECT_EQ(run.status, 2);
  EXPECT_THAT(run.err, HasSubstr("--move-to: cannot resolve folder 'dups'"));
  EXPECT_EQ(Snapshot(tree.folder()), before);
}

// ---- Undo, the journal and write protection ----

/// Snapshot's files alone: a folder's own time changes as names leave and return.
std::map<std::string, std::string> FilesOf(const std::string& root) {
  // An entry whose value starts with "<dir>" is dropped, which leaves files alone.
  std::map<std::string, std::string> files;
  for (const auto& [path, what] : Snapshot(root)) {
    if (what.rfind("<dir>", 0) != 0) files[path] = what;
  }
  return files;
}

TEST(CliActions, RunsAreListedAndUndoPutsEveryFileBackOnce) {
  TempTree tree;
  TempTree scratch;
  // A journal and a trash of this test's own: undo takes the latest run.
  veltrix::testing::ScopedEnv data("VELTRIX_DATA_DIR", scratch.mkdir("data") + "/");
  veltrix::testing::ScopedEnv xdg("XDG_DATA_HOME", scratch.mkdir("xdg"));
  WriteTwoGroups(tree);
  // g/c.txt is made 0600 so the undo can be checked to restore its permissions.
  fs::permissions(tree.path("g/c.txt"), fs::perms::owner_read | fs::perms::owner_write);
  const auto before = FilesOf(tree.folder());
  const CliRun trashed = RunCli(scratch, {"-r", "--trash", tree.folder()});
  ASSERT_EQ(trashed.status, 0) << trashed.err;
  ASSERT_FALSE(fs::exists(tree.path("g/c.txt")));

  const CliRun runs = RunCli(scratch, {"--runs"});
  EXPECT_EQ(runs.status, 0);
  // Three files are trashed, g/b and g/c at 10 bytes and h/2 at 11, 31 bytes in all; the regex
  // allows 30 to 39, and $ requires this run to be the last line listed.
  EXPECT_THAT(runs.out, ::testing::ContainsRegex("veltrix-cli +trash +3 files, 3[0-9] bytes\n$"));

  const CliRun undone = RunCli(scratch, {"--undo"});
  EXPECT_EQ(undone.status, 0) << undone.err;
  EXPECT_THAT(undone.out, HasSubstr("restore " + tree.path("g/c.txt") + " (from "));
  EXPECT_THAT(undone.err, HasSubstr("3 files restored"));
  // Content, time and permissions as they were (the inode too: the trash is a rename).
  EXPECT_EQ(FilesOf(tree.folder()), before);
  EXPECT_EQ(fs::status(tree.path("g/c.txt")).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_THAT(RunCli(scratch, {"--runs"}).out, HasSubstr("(undone)"));

  // The only run is undone already, so asking again is an error with status 2.
  const CliRun again = RunCli(scratch, {"--undo", "last"});
  EXPECT_EQ(again.status, 2);
  EXPECT_THAT(again.err, HasSubstr("there is no run to undo"));
}

TEST(CliActions, UndoOfAMoveAndOfAHardLinkRestoresEachName) {
  for (const std::string method : {"move", "hardlink"}) {
    SCOPED_TRACE(method);
    TempTree tree;
    TempTree scratch;
    // A journal and a trash of this test's own: undo takes the latest run.
    veltrix::testing::ScopedEnv data("VELTRIX_DATA_DIR", scratch.mkdir("data") + "/");
    veltrix::testing::ScopedEnv xdg("XDG_DATA_HOME", scratch.mkdir("xdg"));
    WriteTwoGroups(tree);
    const auto before = FilesOf(tree.folder());
    // The move target lies in scratch, outside the tree, so after the undo only the original names
    // are left in the tree.
    std::vector<std::string> args{"-r"};
    if (method == "move") {
      args.insert(args.end(), {"--move-to", scratch.path("moved")});
    } else {
      args.push_back("--hardlink");
    }
    args.push_back(tree.folder());
    ASSERT_EQ(RunCli(scratch, args).status, 0);
    const CliRun undone = RunCli(scratch, {"--undo"});
    EXPECT_EQ(undone.status, 0) << undone.out << undone.err;
    const auto after = FilesOf(tree.folder());
    // Undo must bring back every name and add none.
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [path, was] : before) {
      // Content and time come back; a link's undo makes a new inode.
      EXPECT_EQ(after.at(path).substr(0, after.at(path).rfind('|')), was.substr(0, was.rfind('|'))) << path;
    }
    // After undoing a hard link, a and b are separate files again, not two names of one inode.
    EXPECT_NE(Inode(tree.path("g/a.txt")), Inode(tree.path("g/b.txt")));
  }
}

TEST(CliActions, DeleteSkipsAWriteProtectedFileInTheWindowsWordsUnlessForced) {
  TempTree tree;
  TempTree scratch;
  tree.write("a/kept.txt", "same");
  const std::string locked = tree.write("b/locked.txt", "same");
  // Left readable only by its owner, 0400, which --read-only treats as write-protected.
  fs::permissions(locked, fs::perms::owner_read);
  const CliRun run = RunCli(scratch, {"-r", "--read-only", "--delete", tree.folder()});
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.out, HasSubstr("skip " + locked + ": write-protected\n"));
  EXPECT_TRUE(fs::exists(locked));

  const CliRun forced = RunCli(scratch, {"-r", "--read-only", "--delete", "--force", tree.folder()});
  // With --force the write-protected file is deleted and nothing is skipped, so the status is 0.
  EXPECT_EQ(forced.status, 0) << forced.out;
  EXPECT_FALSE(fs::exists(locked));
  // The trash takes it without --force.
  tree.write("b/locked.txt", "same");
  fs::permissions(locked, fs::perms::owner_read);
  // The file is written again with the same mode, and trashing takes it without --force.
  EXPECT_EQ(RunCli(scratch, {"-r", "--read-only", "--trash", tree.folder()}).status, 0);
  EXPECT_FALSE(fs::exists(locked));
}

TEST(CliActions, AnActCutShortIsPutBackAtTheNextStart) {
  TempTree tree;
  TempTree scratch;
  // A journal and a trash of this test's own: undo takes the latest run.
  veltrix::testing::ScopedEnv data("VELTRIX_DATA_DIR", scratch.mkdir("data") + "/");
  veltrix::testing::ScopedEnv xdg("XDG_DATA_HOME", scratch.mkdir("xdg"));
  const std::string kept = tree.write("a/kept.txt", "same");
  const std::string duplicate = tree.write("b/dup.txt", "same");
  struct stat st {};
  // The file's identity is read before the rename, so the intent names the file as it stood before
  // its name was claimed.
  ASSERT_EQ(::lstat(duplicate.c_str(), &st), 0);
  // As if killed between the claim of the name and its removal.
  const std::string token = "00112233445566ff";
  // The claimed name's suffix must equal the token written in the intent record, which ties that
  // record to this file.
  const std::string claimed = tree.path("b/.veltrix-removing-" + token);
  fs::rename(duplicate, claimed);
  {
    // A run record and an intent record with the same "run" value are appended to the log in this
    // test's data folder; size 4 is the length of "same", and the times are seconds * 1000000000 +
    // nanoseconds.
    std::ofstream log(fs::path(DataFolder()) / "actions.log", std::ios::app);
    log << R"({"time":"2026-01-01T00:00:00Z","type":"run","run":"cut-short","front":"veltrix-cli","method":"delete"})"
        << "\n"
        << R"({"time":"2026-01-01T00:00:00Z","type":"intent","run":"cut-short","step":0,"action":"delete","path":")"
        << duplicate << R"(","id":{"dev":)" << st.st_dev << R"(,"ino":)" << st.st_ino << R"(,"size":4,"mtime_ns":)"
        << (st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec) << R"(,"ctime_ns":)"
        << (st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec) << R"(},"keeper":")" << kept << R"(","token":")"
        << token << R"("})" << "\n";
  }
  const CliRun recovered = RunCli(scratch, {"--recover"});
  EXPECT_EQ(recovered.status, 0);
  // The duplicate goes back under its old name with its content, and the claimed name is gone.
  EXPECT_THAT(recovered.err, HasSubstr("delete " + duplicate + ": put back"));
  EXPECT_EQ(readFile(duplicate), "same");
  EXPECT_FALSE(fs::exists(claimed));
  // Nothing is left to say the next time.
  EXPECT_EQ(RunCli(scratch, {"--recover"}).err, "");
}

}  // namespace
