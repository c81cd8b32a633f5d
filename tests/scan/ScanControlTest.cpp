/*
 * Exercises how DuplicateScanner::RunScan reacts to Stop, to crash protection and to an empty
 * folder, plus the text helpers for the Step 2 lines. SetUp writes two files with the same content
 * under "a" and one different file under "b", so a completed scan finds exactly one group.
 * StopPressingObserver calls RequestStop when a message containing its pressAt text arrives. It
 * advances the manual clock while the Stop question is open, so a test can check that this wait is
 * left out of the elapsed time. Its scanner and clock pointers must be set before RunScan, which
 * SetUp does.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "scan/ScanTestSupport.h"
#include "support/TempTree.h"

namespace veltrix::scan {
namespace {

using ::testing::Contains;
using testing::Groups;
using testing::RequestFor;

/// Presses Stop while a chosen folder is being read.
struct StopPressingObserver : RecordingScanObserver {
  // Dereferenced whenever a message matches pressAt, so it must point at the running scanner by
  // then.
  DuplicateScanner* scanner = nullptr;
  std::string pressAt;  // part of a "Reading folder" message
  platform::ManualClock* clock = nullptr;
  void OnMessage(std::string_view message) override {
    RecordingScanObserver::OnMessage(message);
    // An empty pressAt never presses Stop; a non-empty one presses on every message that contains
    // it.
    if (!pressAt.empty() && message.find(pressAt) != std::string_view::npos) scanner->RequestStop();
  }
  bool ConfirmStop() override {
    // The 30 seconds pass while the question is open; AnsweringNo expects elapsedSeconds of 0,
    // which shows this time is not counted.
    clock->Advance(std::chrono::seconds(30));  // the question stays open a while
    return RecordingScanObserver::ConfirmStop();
  }
};

class ScanControl : public ::testing::Test {
 protected:
  void SetUp() override {
    // "a/1" and "a/2" share content and form the only duplicate group; "b/3" has no partner.
    first = tree.write("a/1", "same");
    second = tree.write("a/2", "same");
    tree.write("b/3", "other");
    // The observer presses Stop on, and moves the clock of, the same scanner and clock that
    // RunScan receives.
    observer.scanner = &scanner;
    observer.clock = &clock;
  }

  veltrix::testing::TempTree tree;
  DuplicateScanner scanner;
  StopPressingObserver observer;
  platform::CountingYielder yielder;
  platform::ManualClock clock;
  std::string first, second;
};

// "/b/" matches once the walk reaches b, so one question is asked; answering No must clear the
// request and let the a-group be found.
TEST_F(ScanControl, AnsweringNoGoesOnAndTheQuestionTimeIsNotCounted) {
  observer.pressAt = "/b/";
  observer.stopAnswers = {false};
  const ScanOutcome outcome = scanner.RunScan(RequestFor({tree.folder()}), observer, yielder, clock);
  EXPECT_EQ(observer.stopQuestions, 1);
  EXPECT_EQ(outcome.end, ScanEnd::Completed);
  EXPECT_FALSE(scanner.IsStopRequested());
  EXPECT_EQ(Groups(scanner.duplicates()).size(), 1u);
  EXPECT_EQ(outcome.progress.elapsedSeconds, 0);
  // A positive count shows RunScan still yields with the settings RequestFor leaves in place.
  EXPECT_GT(yielder.count, 0);
}

// Pressing inside a/ and answering Yes ends the walk early, so no group is recorded even though a
// holds a duplicate pair.
TEST_F(ScanControl, AnsweringYesDuringTheWalkWindsDown) {
  observer.pressAt = "/a/";
  observer.stopAnswers = {true};
  const ScanOutcome outcome = scanner.RunScan(RequestFor({tree.folder()}), observer, yielder, clock);
  EXPECT_EQ(outcome.end, ScanEnd::Aborted);
  EXPECT_EQ(outcome.walkEnd, WalkEnd::Stopped);
  EXPECT_TRUE(scanner.IsAborted());
  EXPECT_TRUE(scanner.duplicates().empty());
  EXPECT_EQ(observer.messages.back(), kAbortingMessage);
  // After an abort, progress is shown as finished: 100 percent and no time remaining.
  EXPECT_EQ(outcome.progress.percent, 100);
  EXPECT_EQ(outcome.progress.remainingSeconds, 0);
}

// With b/4 there are two groups, one per size; stopping after the first must keep it and drop the
// second.
TEST_F(ScanControl, AnsweringYesWhileComparingKeepsTheGroupsRecorded) {
  tree.write("b/4", "other");
  observer.pressAt = std::string(kFindingDuplicatesMessage);
  observer.stopAnswers = {true};
  // The stop is seen before the first size: nothing recorded. Ask later instead.
  struct LateStop : StopPressingObserver {
    int groupsSeen = 0;
    void OnProgress(const ScanProgress& progress) override {
      StopPressingObserver::OnProgress(progress);
      // groupsSeen++ == 0 is true only on the first report with one group, so Stop is requested
      // once.
      if (progress.groups == 1 && groupsSeen++ == 0) scanner->RequestStop();
    }
  } late;
  late.scanner = &scanner;
  late.clock = &clock;
  late.stopAnswers = {true};
  // One thread, so each size's groups are recorded (and seen) one at a time.
  ScanRequest request = RequestFor({tree.folder()});
  request.readingThreads = 1;
  const ScanOutcome outcome = scanner.RunScan(request, late, yielder, clock);
  EXPECT_EQ(outcome.end, ScanEnd::Aborted);
  // One of the two possible groups was recorded before the confirmed stop took effect.
  EXPECT_EQ(Groups(scanner.duplicates()).size(), 1u);
}

// A stop requested before RunScan must not carry over: no question is asked and comparing is
// reached.
TEST_F(ScanControl, ALeftoverStopRequestIsDroppedWhenAScanStarts) {
  scanner.RequestStop();
  const ScanOutcome outcome = scanner.RunScan(RequestFor({tree.folder()}), observer, yielder, clock);
  EXPECT_EQ(observer.stopQuestions, 0);
  EXPECT_EQ(outcome.end, ScanEnd::Completed);
  EXPECT_THAT(observer.messages, Contains(std::string(kFindingDuplicatesMessage)));
}

// With crashProtection off, RunScan must never call the yielder.
TEST_F(ScanControl, NoYieldsWithoutCrashProtection) {
  ScanRequest request = RequestFor({tree.folder()});
  request.settings.crashProtection = false;
  scanner.RunScan(request, observer, yielder, clock);
  EXPECT_EQ(yielder.count, 0);
}

// No files at all: the scan still completes, all counters stay 0, and LastIndex reports -1 for the
// empty table.
TEST_F(ScanControl, AnEmptyScanReportsZeroes) {
  veltrix::testing::TempTree empty;
  const ScanOutcome outcome = scanner.RunScan(RequestFor({empty.folder()}), observer, yielder, clock);
  EXPECT_EQ(outcome.end, ScanEnd::Completed);
  EXPECT_EQ(outcome.progress.filesScanned, 0);
  EXPECT_EQ(outcome.progress.groups, 0);
  EXPECT_EQ(scanner.duplicates().LastIndex(), -1);
}

// Remaining time shows Calculating... while it is 0; 61 s gives 00:01:01, and 3661 s gives
// 3600+60+1, that is 01:01:01.
TEST(ScanTexts, Step2LinesAreFormattedFromTheCounters) {
  ScanProgress progress;
  EXPECT_EQ(RemainingText(progress), "Time Remaining: Calculating...");
  progress.remainingSeconds = 61;
  progress.elapsedSeconds = 3661;
  EXPECT_EQ(RemainingText(progress), "Time Remaining: 00:01:01");
  EXPECT_EQ(ElapsedText(progress), "Elapsed Time: 01:01:01");
  EXPECT_EQ(ReadingFolderMessage("/home/x/"), "Reading folder: /home/x/");
}

}  // namespace
}  // namespace veltrix::scan
