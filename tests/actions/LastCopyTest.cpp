// Removals never take the last copy of anything without asking: each file
// must be unchanged since the scan and leave a copy with the same content.
// Real trees, a real scan, the real file operations and trash.

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "ActionFixture.h"
#include "actions/Journal.h"
#include "actions/CopyMoveFiles.h"
#include "actions/DeleteFiles.h"
#include "actions/RemovalBatch.h"
#include "platform/posix/PosixTrash.h"
#include "platform/posix/ScannedFileAccess.h"
#include "results/ListBuilder.h"
#include "support/ScopedEnv.h"
#include "results/Selection.h"
#include "formats/FormatCategories.h"
#include "pictures/SimilarPictureStage.h"
#include "scan/ScanTestSupport.h"
#include "support/GreyBmp.h"

namespace veltrix::actions {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using actions::DeleteMethod;

// Scans real trees and builds the rows as the window does, with real file operations, real trash
// and a journal stored in the tree. The dialogs are scripted: each answer is queued and each
// question recorded.
class LastCopyTest : public ActionTest {
 protected:
  /// Scans `folder` at `accuracy` and builds the list as Fix does, checking
  /// each file as it is loaded.
  void ScanAndFix(const std::string& folder, scan::Accuracy accuracy = scan::kAccuracyExact) {
    fixture.Run(scan::testing::RequestFor({folder}, accuracy));
    Rebuild();
  }
  /// Builds the rows again from the same scan, as the Step 3 tab does.
  void Rebuild() {
    results::BuildOptions options;
    // As the window does: each folder reached once for the whole list.
    auto checker = std::make_shared<platform::ScannedFileChecker>();
    // Capturing the shared pointer keeps the single checker alive in every copy of the callback,
    // so all files of one build share it.
    options.checkFile = [checker](const platform::ScannedFile& file) { return checker->Check(file); };
    results::Step3Context step3{rows, surface, yielder, {}};
    results::CreateResultList(fixture.scanner.duplicates(), step3, options);
  }
  // The scripted dialogs fill both dialog slots. Files, trash and journal are real, so removals
  // change the disk and are logged at logPath.
  ActionContext RealContext() {
    ActionContext context{rows, surface, dialogs, dialogs, files, realTrash, clipboard, shell, yielder, {}, &journal};
    return context;
  }
  // After reporting a missing path it returns row 0, so the test goes on, but later checks act on
  // the first row.
  std::size_t RowOf(const std::string& path) const {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows.at(i).fullPath == path) return i;
    }
    ADD_FAILURE() << "no row for " << path;
    return 0;
  }
  // Walks the whole folder, including any trash under it, so tests that recycle count under "t"
  // only.
  static std::size_t CountFilesWith(const std::string& folder, const std::string& content) {
    std::size_t count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (entry.is_regular_file() && testing::readFile(entry.path().string()) == content) ++count;
    }
    return count;
  }

  scan::testing::ScanFixture fixture;
  platform::PosixTrash realTrash;
  // Points XDG_DATA_HOME into the tree while the fixture lives, so trashed files land under
  // tree.path("xdg").
  testing::ScopedEnv xdg{"XDG_DATA_HOME", tree.path("xdg")};
  std::string logPath = tree.path("actions.log");
  Journal journal{tree.folder()};
};

// Two groups are fully selected: three files reading "picture" and two reading "two words". One
// KeepOneOfEach answer covers both groups, and afterwards exactly one file of each content
// remains, that group's first row.
TEST_F(LastCopyTest, SelectAllAsksOnceByGroupsAndKeepOneOfEachKeepsEachGroupsFirstRow) {
  const std::string a = tree.write("t/a/photo.jpg", "picture");
  const std::string b = tree.write("t/b/photo.jpg", "picture");
  const std::string c = tree.write("t/c/photo.jpg", "picture");
  const std::string x = tree.write("t/a/notes.txt", "two words");
  const std::string y = tree.write("t/b/notes.txt", "two words");
  ScanAndFix(tree.path("t/"));
  auto step3 = results::Step3Context{rows, surface, yielder, {}};
  results::SelectAll(step3);
  dialogs.deleteAnswers = {DeleteMethod::Permanent};
  dialogs.lastCopyAnswers = {LastCopyAnswer::KeepOneOfEach};
  auto context = RealContext();
  DeleteSelectedFiles(context);

  ASSERT_EQ(dialogs.lastCopyQuestions.size(), 1u);
  EXPECT_THAT(dialogs.lastCopyQuestions[0],
              ::testing::StartsWith("In 2 groups every copy is selected. Keep one copy of each?\n\nThe last copies:\n"));
  EXPECT_TRUE(dialogs.warnings.empty()) << "no yes/no question any more";
  // The first unresolved row of each group stays; the rest go.
  EXPECT_TRUE(fs::exists(rows.at(0).fullPath));
  EXPECT_FALSE(rows.at(0).managed);
  EXPECT_EQ(CountFilesWith(tree.folder(), "picture"), 1u);
  EXPECT_EQ(CountFilesWith(tree.folder(), "two words"), 1u);
  (void)a, (void)b, (void)c, (void)x, (void)y;
}

// Cancel leaves both copies and adds no message. The helper's singular wording is checked for one
// group with one last copy.
TEST_F(LastCopyTest, CancelRemovesNothingAndSaysNothing) {
  tree.write("t/a/photo.jpg", "picture");
  tree.write("t/b/photo.jpg", "picture");
  ScanAndFix(tree.path("t/"));
  auto step3 = results::Step3Context{rows, surface, yielder, {}};
  results::SelectAll(step3);
  dialogs.deleteAnswers = {DeleteMethod::Recycle};
  dialogs.lastCopyAnswers = {LastCopyAnswer::Cancel};
  auto context = RealContext();
  DeleteSelectedFiles(context);
  // Counted under "t" because the recycle method was chosen; a trashed file would not count here.
  EXPECT_EQ(CountFilesWith(tree.path("t"), "picture"), 2u);
  EXPECT_TRUE(dialogs.informations.empty());
  EXPECT_EQ(LastCopyQuestion({1, 1, {"/t/one"}}),
            "In 1 group every copy is selected. Keep one copy of each?\n\nThe last copy:\n\n/t/one");
}

// "picture" and "edited!" are both 7 bytes, so size alone can't show that b changed. With
// RemoveAll, a goes and b is left in place and reported as changed since the scan.
TEST_F(LastCopyTest, AnsweredYesTheLastCopiesGoTooButOnlyUnchangedOnes) {
  const std::string a = tree.write("t/a/photo.jpg", "picture");
  const std::string b = tree.write("t/b/photo.jpg", "picture");
  ScanAndFix(tree.path("t/"));
  results::Step3Context step3{rows, surface, yielder, {}};
  results::SelectAll(step3);
  tree.write("t/b/photo.jpg", "edited!");  // same size, other content
  dialogs.deleteAnswers = {DeleteMethod::Permanent};
  dialogs.lastCopyAnswers = {LastCopyAnswer::RemoveAll};
  auto context = RealContext();
  DeleteSelectedFiles(context);

  EXPECT_FALSE(fs::exists(a));
  EXPECT_EQ(testing::readFile(b), "edited!");
  EXPECT_THAT(dialogs.informations,
              ::testing::ElementsAre("File successfully deleted!",
                                     "1 file was left in place:\n\n" + b + ": changed since the scan"));
}

// The build keeps the first copy unchecked and checks the duplicate. Once the original is edited
// to "new notes", another 9-byte text, it is no copy, so the duplicate counts as the last one and
// is kept after one question.
TEST_F(LastCopyTest, AnExactGroupWhoseKeptCopyWasEditedKeepsTheDuplicate) {
  const std::string kept = tree.write("t/a/notes.txt", "the notes");
  const std::string duplicate = tree.write("t/b/notes.txt", "the notes");
  ScanAndFix(tree.path("t/"));
  ASSERT_FALSE(rows.at(RowOf(kept)).checked);
  ASSERT_TRUE(rows.at(RowOf(duplicate)).checked);
  tree.write("t/a/notes.txt", "new notes");  // the original is edited after the scan
  dialogs.deleteAnswers = {DeleteMethod::Recycle};
  dialogs.lastCopyAnswers = {LastCopyAnswer::KeepOneOfEach};
  auto context = RealContext();
  DeleteSelectedFiles(context);
  // The edited original is no copy: the duplicate is now the last one.
  EXPECT_EQ(testing::readFile(duplicate), "the notes");
  EXPECT_EQ(dialogs.lastCopyQuestions.size(), 1u);
}

// Low accuracy groups two 1 MiB files that differ in one byte. Before removing, every byte is
// compared, so neither file goes, no last-copy question is asked, and the message names the
// difference.
TEST_F(LastCopyTest, LowNeverRemovesAFileThatOnlyLookedTheSame) {
  std::string first(1 << 20, 'x');
  std::string second = first;
  second[12345] = 'y';  // between two of Low's sample positions
  const std::string a = tree.write("t/a.bin", first);
  const std::string b = tree.write("t/b.bin", second);
  ScanAndFix(tree.path("t/"), scan::kAccuracyLow);
  ASSERT_EQ(rows.size(), 2u) << "Low groups the two";
  dialogs.deleteAnswers = {DeleteMethod::Permanent};
  dialogs.lastCopyAnswers = {LastCopyAnswer::RemoveAll};
  auto context = RealContext();
  DeleteSelectedFiles(context);
  EXPECT_EQ(testing::readFile(b), second);
  EXPECT_EQ(testing::readFile(a), first);
  EXPECT_TRUE(dialogs.lastCopyQuestions.empty()) << "a file that differs is no last copy";
  EXPECT_THAT(dialogs.informations.back(), HasSubstr(b + ": not a duplicate: its contents differ"));
}

// Identical content passes the full comparison, so the checked copy goes with no question; no
// last-copy answer is queued.
TEST_F(LastCopyTest, LowRemovesATrueDuplicateAfterComparingEveryByte) {
  const std::string content(1 << 20, 'z');
  tree.write("t/a.bin", content);
  const std::string b = tree.write("t/b.bin", content);
  ScanAndFix(tree.path("t/"), scan::kAccuracyLow);
  dialogs.deleteAnswers = {DeleteMethod::Permanent};
  auto context = RealContext();
  DeleteSelectedFiles(context);
  EXPECT_FALSE(fs::exists(b));
  EXPECT_TRUE(dialogs.lastCopyQuestions.empty());
}

// The other copy vanished after the scan, so a single delete of b asks a yes/no question first.
// "No" keeps b, and the second call's "yes" removes it; each call consumes one delete-method
// answer.
TEST_F(LastCopyTest, ASingleDeleteOfAGroupsLastCopyAsksFirst) {
  const std::string a = tree.write("t/a/photo.jpg", "picture");
  const std::string b = tree.write("t/b/photo.jpg", "picture");
  ScanAndFix(tree.path("t/"));
  fs::remove(a);  // the other copy is gone meanwhile
  rows.SetFocused(RowOf(b));
  dialogs.deleteAnswers = {DeleteMethod::Permanent, DeleteMethod::Permanent};
  dialogs.yesNoAnswers = {false, true};
  auto context = RealContext();
  DeleteThisFile(context);
  EXPECT_TRUE(fs::exists(b));
  ASSERT_EQ(dialogs.warnings.size(), 1u);
  EXPECT_EQ(dialogs.warnings[0], b + " is the last remaining copy of its contents. Remove it anyway?");
  DeleteThisFile(context);
  EXPECT_FALSE(fs::exists(b));
}

// The keeper a is gone, so b is the last copy and KeepOneOfEach leaves it unmoved, with a message
// saying why.
TEST_F(LastCopyTest, AMoveWhoseKeeperVanishedIsSkipped) {
  const std::string a = tree.write("t/a/song.mp3", "tune");
  const std::string b = tree.write("t/b/song.mp3", "tune");
  ScanAndFix(tree.path("t/"));
  fs::remove(a);
  dialogs.lastCopyAnswers = {LastCopyAnswer::KeepOneOfEach};
  auto context = RealContext();
  MoveCheckedFiles(context, tree.mkdir("moved") + "/");
  EXPECT_TRUE(fs::exists(b));
  EXPECT_FALSE(fs::exists(tree.path("moved/song.mp3")));
  EXPECT_THAT(dialogs.informations.back(), HasSubstr(b + ": the last remaining copy"));
}

// After the scan the original is renamed away and one of the pair is edited. The rebuild marks
// both as managed: the second picture becomes its group's unchecked first row, the third stays
// checked, and the pair, left with one matching file, is resolved whole.
TEST_F(LastCopyTest, TheRebuiltListNeverKeepsAMissingOriginal) {
  const std::string original = tree.write("t/a/photo.jpg", "picture");
  const std::string second = tree.write("t/b/photo.jpg", "picture");
  const std::string third = tree.write("t/c/photo.jpg", "picture");
  const std::string lone = tree.write("t/d/x.txt", "pair");
  const std::string partner = tree.write("t/e/x.txt", "pair");
  ScanAndFix(tree.path("t/"));
  // The original moves away, and one of a pair is edited.
  fs::rename(original, tree.path("elsewhere.jpg"));
  tree.write("t/e/x.txt", "PAIR");
  Rebuild();

  EXPECT_TRUE(rows.at(RowOf(original)).managed);
  EXPECT_FALSE(rows.at(RowOf(second)).managed);
  EXPECT_FALSE(rows.at(RowOf(second)).checked) << "the first unresolved row is the original";
  EXPECT_TRUE(rows.at(RowOf(third)).checked);
  EXPECT_TRUE(rows.at(RowOf(lone)).managed) << "a group left with one file is resolved whole";
  EXPECT_TRUE(rows.at(RowOf(partner)).managed);

  dialogs.deleteAnswers = {DeleteMethod::Permanent};
  auto context = RealContext();
  DeleteSelectedFiles(context);
  EXPECT_TRUE(fs::exists(second));
  EXPECT_FALSE(fs::exists(third));
  EXPECT_EQ(CountFilesWith(tree.folder(), "picture"), 2u);  // elsewhere.jpg and t/b
}

// One file is recycled through DeleteThisFile and another moved; only the "done" lines of the
// journal are read back. Each records its action, source, destination and keeper, and the time
// matches a UTC timestamp pattern.
TEST_F(LastCopyTest, EveryRemovalIsLoggedWithWhereItWentAndTheKeeper) {
  const std::string kept = tree.write("t/a/photo.jpg", "picture");
  const std::string trashed = tree.write("t/b/photo.jpg", "picture");
  const std::string moved = tree.write("t/c/photo.jpg", "picture");
  ScanAndFix(tree.path("t/"));
  rows.SetFocused(RowOf(trashed));
  dialogs.deleteAnswers = {DeleteMethod::Recycle};
  auto context = RealContext();
  DeleteThisFile(context);
  // Checks exactly the one row to move and unchecks every other row.
  for (std::size_t i = 0; i < rows.size(); ++i) rows.SetChecked(i, rows.at(i).fullPath == moved);
  MoveCheckedFiles(context, tree.mkdir("dst") + "/");

  std::ifstream in(logPath);
  std::string line;
  std::vector<nlohmann::json> entries;
  while (std::getline(in, line)) {
    const nlohmann::json entry = nlohmann::json::parse(line);
    if (entry["type"] == "done") entries.push_back(entry);
  }
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0]["action"], "trash");
  EXPECT_EQ(entries[0]["path"], trashed);
  EXPECT_THAT(entries[0]["to"].get<std::string>(), HasSubstr("/Trash/files/photo.jpg"));
  EXPECT_EQ(entries[0]["keeper"], kept);
  EXPECT_EQ(entries[1]["action"], "move");
  EXPECT_EQ(entries[1]["to"], tree.path("dst/photo.jpg"));
  EXPECT_THAT(entries[1]["time"].get<std::string>(), ::testing::MatchesRegex("....-..-..T..:..:..Z"));
}

// A 256x192 picture and its 128x96 half are both selected, yet the largest always stays. No
// last-copy question and no delete-method dialog appear, one warning counts a single file, and the
// queued RemoveAll answer is never used.
TEST_F(LastCopyTest, SimilarPicturesAllSelectedKeepTheLargestWhateverTheAnswer) {
  const testing::Grey picture = testing::Pattern(256, 192, 1);
  const std::string large = tree.write("p/a/large.bmp", testing::Bmp(picture));
  const std::string small = tree.write("p/b/small.bmp", testing::Bmp(testing::Half(picture)));
  scan::ScanRequest request = scan::testing::RequestFor({tree.path("p/")});
  request.formatCategory = formats::kPhotoCategory;
  pictures::NoPictureHashStore store;
  pictures::SimilarPictureStage stage(pictures::kDefaultSimilarity, store);
  request.contentStage = &stage;
  fixture.Run(request);
  Rebuild();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows.at(RowOf(small)).picture.width, 128);
  auto step3 = results::Step3Context{rows, surface, yielder, {}};
  results::SelectAll(step3);
  dialogs.yesNoAnswers = {true};
  dialogs.lastCopyAnswers = {LastCopyAnswer::RemoveAll};
  auto context = RealContext();
  DeleteSelectedFiles(context);

  EXPECT_TRUE(dialogs.lastCopyQuestions.empty()) << "similar pictures are never all taken, so nothing to ask";
  EXPECT_EQ(dialogs.deleteDialogs, 0) << "the trash is the only way for similar pictures";
  EXPECT_EQ(dialogs.warnings, std::vector<std::string>{SimilarPicturesQuestion(1)}) << "the reference is not counted";
  EXPECT_TRUE(fs::exists(large));
  EXPECT_FALSE(rows.at(RowOf(large)).managed);
  EXPECT_FALSE(fs::exists(small));
  EXPECT_TRUE(rows.at(RowOf(small)).managed);
}

/// Three sizes of one picture, the largest in the folder that sorts last,
/// scanned as similar pictures.
class SimilarPictureTrashTest : public LastCopyTest {
 protected:
  // Each file lies in its own folder, and the largest is in the folder that sorts last, so its row
  // is index 2.
  void SetUp() override {
    const testing::Grey picture = testing::Pattern(512, 384, 3);
    half = tree.write("p/a/half.bmp", testing::Bmp(testing::Half(picture)));
    quarter = tree.write("p/b/quarter.bmp", testing::Bmp(testing::Half(testing::Half(picture))));
    large = tree.write("p/c/large.bmp", testing::Bmp(picture));
    scan::ScanRequest request = scan::testing::RequestFor({tree.path("p/")});
    request.formatCategory = formats::kPhotoCategory;
    request.contentStage = &stage;
    fixture.Run(request);
    Rebuild();
    ASSERT_EQ(rows.size(), 3u);
  }
  // Each row's check state, in row order.
  std::vector<bool> Checks() const {
    std::vector<bool> checks;
    for (const results::ResultRow& row : rows.rows()) checks.push_back(row.checked);
    return checks;
  }

  pictures::NoPictureHashStore store;
  pictures::SimilarPictureStage stage{pictures::kDefaultSimilarity, store};
  std::string half, quarter, large;
};

// The build checks every row but the largest, and SelectNone followed by SelectAllDuplicates gives
// the same result. Once the largest is removed outside the program, its resolved row is checked
// and half, the next largest, becomes the one kept.
TEST_F(SimilarPictureTrashTest, SelectAllDuplicatesKeepsTheLargestPictureWhereverItSorts) {
  ASSERT_EQ(RowOf(large), 2u);
  EXPECT_EQ(Checks(), (std::vector<bool>{true, true, false})) << "the build's own selection";
  auto step3 = results::Step3Context{rows, surface, yielder, {}};
  results::SelectNone(step3);
  results::SelectAllDuplicates(step3);
  EXPECT_EQ(Checks(), (std::vector<bool>{true, true, false}));

  // The largest picture went away outside the program: the build resolves
  // its row, and the next largest is kept.
  fs::remove(large);
  Rebuild();
  ASSERT_TRUE(rows.at(RowOf(large)).managed);
  EXPECT_EQ(Checks(), (std::vector<bool>{false, true, true})) << "a resolved row is checked, as in any group";
}

// Answering "no" trashes nothing and offers no undo; the warning counts the two smaller files.
// Answering "yes" trashes both, keeps the largest, and makes one undo offer, which is declined;
// the explicit undo then restores both files and clears their managed marks.
TEST_F(SimilarPictureTrashTest, TheBatchAsksOnceDefaultingToNoThenTrashesAndUndoBringsThemBack) {
  auto context = RealContext();
  dialogs.yesNoAnswers = {false};
  DeleteSelectedFiles(context);
  EXPECT_EQ(dialogs.warnings, std::vector<std::string>{"These pictures are similar, not identical. 2 files will be "
                                                       "moved to the trash although their contents differ. Continue?"});
  EXPECT_EQ(dialogs.deleteDialogs, 0) << "permanent deletion is not offered";
  EXPECT_TRUE(fs::exists(half));
  EXPECT_TRUE(fs::exists(quarter));
  EXPECT_TRUE(dialogs.undoOffers.empty());

  // Cleared so the next check counts only the second batch's question.
  dialogs.warnings.clear();
  dialogs.yesNoAnswers = {true};
  dialogs.undoAnswers = {false};
  DeleteSelectedFiles(context);
  EXPECT_EQ(dialogs.warnings.size(), 1u) << "one question for the batch";
  EXPECT_FALSE(fs::exists(half));
  EXPECT_FALSE(fs::exists(quarter));
  EXPECT_TRUE(fs::exists(large));
  EXPECT_EQ(dialogs.undoOffers, std::vector<std::string>{"File successfully deleted!"});
  EXPECT_TRUE(rows.at(RowOf(half)).managed);

  UndoLastRemovalCommand(context);
  EXPECT_EQ(dialogs.informations.back(), "2 files were restored.");
  EXPECT_TRUE(fs::exists(half));
  EXPECT_TRUE(fs::exists(quarter));
  EXPECT_FALSE(rows.at(RowOf(half)).managed);
  EXPECT_FALSE(rows.at(RowOf(quarter)).managed);
}

// Deleting the quarter-size picture asks with "1 file" and trashes it. Deleting the largest would
// remove nothing, so nothing is asked and the message says it was left in place.
TEST_F(SimilarPictureTrashTest, DeleteThisFileAsksTooAndNeverTakesTheLargestPicture) {
  auto context = RealContext();
  rows.SetFocused(RowOf(quarter));
  dialogs.yesNoAnswers = {true};
  DeleteThisFile(context);
  EXPECT_EQ(dialogs.warnings, std::vector<std::string>{"These pictures are similar, not identical. 1 file will be "
                                                       "moved to the trash although their contents differ. Continue?"});
  EXPECT_EQ(dialogs.deleteDialogs, 0);
  EXPECT_FALSE(fs::exists(quarter));
  EXPECT_TRUE(rows.at(RowOf(quarter)).managed);

  // The kept picture itself: nothing would go, so nothing is asked, and the
  // message says why it stays.
  dialogs.warnings.clear();
  rows.SetFocused(RowOf(large));
  DeleteThisFile(context);
  EXPECT_TRUE(dialogs.warnings.empty());
  EXPECT_TRUE(fs::exists(large));
  EXPECT_FALSE(rows.at(RowOf(large)).managed);
  ASSERT_FALSE(dialogs.informations.empty());
  EXPECT_THAT(dialogs.informations.back(), HasSubstr("left in place"));
}

}  // namespace
}  // namespace veltrix::actions
