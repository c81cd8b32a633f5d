// The journal: what it writes can be read back exactly, an act without a
// result is found, two writers lose no line, trimming keeps the last runs,
// and recovery runs only while no run is acting.

#include "actions/Journal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "actions/Recovery.h"
#include "platform/InFlight.h"
#include "support/TempTree.h"

namespace veltrix::actions {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Builds a Move intent with fixed stamps and a keeper, so each field can be checked after reading
// it back. Every call draws a fresh token from NewToken.
IntentEntry Intent(const std::string& run, std::size_t step, std::string path) {
  IntentEntry intent;
  intent.run = run;
  intent.step = step;
  intent.kind = ActKind::Move;
  intent.path = std::move(path);
  intent.stamp = {{7, 42}, 1234, 111, 222};
  intent.keeper = "/t/keep";
  intent.keeperStamp = {{7, 43}, 1234, 333, 444};
  intent.target = "/t/moved/x";
  intent.token = NewToken();
  return intent;
}

// Two intents and one result for step 0: the path with odd bytes must come back byte for byte from
// both entries, and step 1, having no result, is the only unfinished intent.
TEST(JournalTest, EntriesReadBackExactlyAndPathsKeepTheirBytes) {
  testing::TempTree tree;
  Journal journal(tree.folder());
  const std::string run = journal.BeginRun("veltrix-cli", "move", "first");
  const std::string odd = "/t/caf\xE9 \n.txt";  // not UTF-8, with a newline
  journal.AddIntent(Intent(run, 0, odd));
  journal.AddIntent(Intent(run, 1, "/t/second"));
  // The intents are committed before any result is added, the order every test here follows.
  journal.CommitIntents();
  ResultEntry done;
  done.run = run;
  done.step = 0;
  done.done = true;
  done.kind = ActKind::Move;
  done.path = odd;
  done.to = "/t/moved/caf\xE9";
  done.result = platform::FileStamp{{7, 99}, 1234, 111, 555};
  done.attributes = platform::FileAttributes{0640, 1000, 100, 5, 6};
  done.bytes = 1234;
  journal.AddResult(done);

  // value() fails the test loudly if the journal can't be read at all.
  const JournalContents contents = journal.Read().value();
  ASSERT_EQ(contents.runs.size(), 1u);
  EXPECT_EQ(contents.runs[0].front, "veltrix-cli");
  EXPECT_EQ(contents.runs[0].keep, "first");
  const IntentEntry& intent = contents.intents.at({run, 0});
  EXPECT_EQ(intent.path, odd);
  EXPECT_EQ(intent.stamp.id.inode, 42u);
  EXPECT_EQ(intent.keeperStamp.ctimeNs, 444);
  EXPECT_EQ(intent.target, "/t/moved/x");
  const std::vector<ResultEntry> steps = contents.DoneSteps(run);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].to, "/t/moved/caf\xE9");
  EXPECT_EQ(steps[0].result->id.inode, 99u);
  EXPECT_EQ(steps[0].attributes->mode, 0640u);
  const std::vector<IntentEntry> open = contents.Unfinished();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].path, "/t/second");
  EXPECT_EQ(contents.unreadable, 0u);
}

// Three lines: the first has no "type" and is not read, the second is a run, and the third is cut
// off inside a key. That gives one run, no intents and two unreadable lines, with no error.
TEST(JournalTest, ATornLastLineOrAnOldEntryIsSkippedNotFatal) {
  const JournalContents contents = ParseJournal(
      "{\"time\":\"2026-01-01T00:00:00Z\",\"action\":\"trash\",\"path\":\"/a\",\"to\":\"/b\",\"keeper\":\"/c\"}\n"
      "{\"time\":\"2026-01-01T00:00:00Z\",\"type\":\"run\",\"run\":\"r1\",\"front\":\"window\",\"method\":\"trash\"}\n"
      "{\"time\":\"2026-01-01T00:00:00Z\",\"type\":\"intent\",\"run\":\"r1\",\"step\":0,\"act");
  EXPECT_EQ(contents.runs.size(), 1u);
  EXPECT_TRUE(contents.intents.empty());
  EXPECT_EQ(contents.unreadable, 2u);
}

// 150 runs of two lines each. Keeping 100 runs leaves r50 to r149 and their 100 results; with a
// 1000-byte limit the text shrinks to fit and still starts at the beginning of a line; a single
// short line is returned unchanged.
TEST(JournalTest, TrimmingKeepsTheLastRunsAndStaysUnderItsSize) {
  std::string text;
  for (int run = 0; run < 150; ++run) {
    text += "{\"time\":\"t\",\"type\":\"run\",\"run\":\"r" + std::to_string(run) + "\"}\n";
    text += "{\"time\":\"t\",\"type\":\"done\",\"run\":\"r" + std::to_string(run) + "\",\"step\":0}\n";
  }
  const JournalContents kept = ParseJournal(TrimJournal(text, 100, 1 << 20));
  ASSERT_EQ(kept.runs.size(), 100u);
  EXPECT_EQ(kept.runs.front().id, "r50");
  EXPECT_EQ(kept.results.size(), 100u);

  const std::string small = TrimJournal(text, 100, 1000);
  EXPECT_LE(small.size(), 1000u);
  EXPECT_EQ(small.front(), '{') << "cut at a line";
  EXPECT_EQ(TrimJournal("{\"type\":\"run\"}\n", 100, 1000), "{\"type\":\"run\"}\n");
}

// Two journals on the same folder append 300 results each while BeginRun may trim the pre-filled
// journal. Every line of both runs must survive the trim and the concurrent writes, and no line
// may be left unreadable.
TEST(JournalTest, TwoWritersAndATrimLoseNoLine) {
  testing::TempTree tree;
  // More runs than are kept, and grown past the size at which a run's start
  // trims the journal.
  std::string filler;
  for (int k = 0; k < 150; ++k) {
    const std::string id = "old" + std::to_string(k);
    filler += "{\"time\":\"t\",\"type\":\"run\",\"run\":\"" + id + "\",\"front\":\"old\"}\n";
    for (int step = 0; step < 5; ++step) {
      filler += "{\"time\":\"t\",\"type\":\"done\",\"run\":\"" + id + "\",\"step\":" + std::to_string(step) +
                ",\"path\":\"/some/longer/path/to/pad/the/journal/past/its/limit\"}\n";
    }
  }
  {
    // The temporary stream is flushed and closed at the end of this statement, before any writer
    // opens the journal.
    std::ofstream(tree.path("actions.log")) << filler;
  }
  constexpr int kLines = 300;
  const auto writer = [&tree](int which) {
    Journal journal(tree.folder());
    const std::string run = journal.BeginRun("test", "delete", {});
    for (int k = 0; k < kLines; ++k) {
      ResultEntry entry;
      entry.run = run;
      entry.step = static_cast<std::size_t>(k);
      entry.reason = "writer " + std::to_string(which);
      journal.AddResult(entry);
    }
    journal.EndRun();
  };
  std::thread first(writer, 1);
  std::thread second(writer, 2);
  first.join();
  second.join();
  const JournalContents contents = Journal(tree.folder()).Read().value();
  EXPECT_LE(contents.runs.size(), Journal::kKeptRuns + 1) << "trimmed";
  std::size_t writers = 0;
  for (const RunEntry& run : contents.runs) {
    if (run.front != "test") continue;
    ++writers;
    std::size_t lines = 0;
    // Results are keyed by (run, step), so counting the keys whose run matches gives the lines
    // written by that run; the steps 0 to 299 are distinct, so each run counts 300.
    for (const auto& [key, result] : contents.results) lines += key.first == run.id;
    EXPECT_EQ(lines, static_cast<std::size_t>(kLines)) << run.id;
  }
  EXPECT_EQ(writers, 2u);
  EXPECT_EQ(contents.unreadable, 0u);
}

// A folder stands at the journal's path, so no run can be recorded: BeginRun gives an empty id and
// Recording is false. The later intent, commit and result add no further warning, leaving exactly
// one.
TEST(JournalTest, AJournalThatCantBeWrittenWarnsOnceAndTheRunGoesOn) {
  testing::TempTree tree;
  fs::create_directory(tree.path("actions.log"));  // a folder can't be a journal
  Journal journal(tree.folder());
  std::vector<std::string> warnings;
  journal.onFailure = [&](std::string_view w) { warnings.emplace_back(w); };
  const std::string run = journal.BeginRun("test", "trash", {});
  EXPECT_TRUE(run.empty()) << "a run with no record has no id to undo it by";
  EXPECT_FALSE(journal.Recording());
  journal.AddIntent(Intent(run, 0, "/t/a"));
  journal.CommitIntents();
  journal.AddResult(ResultEntry{});
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_THAT(warnings[0], HasSubstr("could not be written"));
}

/// Resolves every act as the test says.
class ScriptedRecovery final : public platform::InFlightRecovery {
 public:
  // Records every act it is offered. "/t/finished" is found done at "/t/moved", "/t/claimed" is
  // not done but has a note, and any other path is not done and has no note.
  platform::InFlightOutcome Resolve(const platform::InFlightAct& act) override {
    seen.push_back(act.path);
    if (act.path == "/t/finished") return {platform::InFlightOutcome::State::Done, "/t/moved", act.stamp, "found at its target"};
    if (act.path == "/t/claimed") return {platform::InFlightOutcome::State::NotDone, {}, {}, "put back under its name"};
    return {platform::InFlightOutcome::State::NotDone, {}, {}, {}};
  }
  std::vector<std::string> seen;
};

// Three intents in an ended run: all three are resolved, but only the two with something to report
// appear in the report. The finished act becomes a done step at "/t/moved", so a second recovery
// finds nothing, resolves nothing and gives an empty message.
TEST(RecoveryTest, EachCutShortActIsResolvedOnceAndOnlyWhatWasFoundIsTold) {
  testing::TempTree tree;
  Journal journal(tree.folder());
  const std::string run = journal.BeginRun("veltrix-cli", "move", {});
  for (const char* path : {"/t/finished", "/t/claimed", "/t/untouched"}) {
    // Each intent is committed before the next Read, so the intent count numbers the steps 0, 1
    // and 2.
    journal.AddIntent(Intent(run, journal.Read()->intents.size(), path));
    journal.CommitIntents();
  }
  journal.EndRun();

  ScriptedRecovery recovery;
  const RecoveryReport report = RecoverUnfinished(journal, recovery);
  EXPECT_TRUE(report.ran);
  EXPECT_EQ(recovery.seen.size(), 3u);
  ASSERT_EQ(report.acts.size(), 2u) << "an act that never began is not worth a word";
  const std::string message = RecoveryMessage(report);
  EXPECT_THAT(message, HasSubstr("2 actions"));
  EXPECT_THAT(message, HasSubstr("move /t/finished: finished (found at its target)"));
  EXPECT_THAT(message, HasSubstr("move /t/claimed: put back (put back under its name)"));

  const JournalContents after = journal.Read().value();
  EXPECT_TRUE(after.Unfinished().empty());
  ASSERT_EQ(after.DoneSteps(run).size(), 1u);
  EXPECT_EQ(after.DoneSteps(run)[0].to, "/t/moved");

  // Nothing is left: nothing is said the next time.
  ScriptedRecovery again;
  EXPECT_EQ(RecoveryMessage(RecoverUnfinished(journal, again)), "");
  EXPECT_TRUE(again.seen.empty());
}

// While another Journal on the same folder has a run begun and not ended, recovery does not run
// and offers no act. Once that run ends, recovery runs.
TEST(RecoveryTest, NothingIsTouchedWhileAnotherRunIsActing) {
  testing::TempTree tree;
  Journal acting(tree.folder());
  const std::string run = acting.BeginRun("window", "trash", {});
  acting.AddIntent(Intent(run, 0, "/t/in-hand"));
  acting.CommitIntents();

  Journal starting(tree.folder());
  ScriptedRecovery recovery;
  const RecoveryReport report = RecoverUnfinished(starting, recovery);
  EXPECT_FALSE(report.ran);
  EXPECT_TRUE(recovery.seen.empty()) << "the act in hand belongs to a live run";
  acting.EndRun();
  EXPECT_TRUE(RecoverUnfinished(starting, recovery).ran);
}

}  // namespace
}  // namespace veltrix::actions
