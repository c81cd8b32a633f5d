// The window in the similar-pictures mode: the settings dialog's choice, the
// scan of Photo Images whatever Step 1 shows, the largest picture kept, the
// question before the trash, and Undo.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QMenu>
#include <QRadioButton>

#include <filesystem>

#include "app/Step3Panel.h"
#include "formats/FormatCategories.h"
#include "results/ResultRow.h"
#include "settings/SettingsModel.h"
#include "support/GreyBmp.h"
#include "WindowTestSupport.h"

namespace veltrix::testing {
namespace {

namespace fs = std::filesystem;

// Same category caption lookup as the formats tests use, for comparing the Step 1 label.
QString Caption(int category) { return QString::fromLatin1(formats::CategoryAt(category)->caption.data()); }

// The stored IncludeFormat=7 shows that category in Step 1 until Similar pictures is chosen. The
// level box is greyed under File contents, lists four levels and starts on Similar.
TEST_F(WindowTest, SettingsChooseSimilarPicturesAtALevelAndStepOneSaysWhatTheScanTakes) {
  WriteSettings("[Include]\nIncludeFormat=7\n");
  ASSERT_EQ(TextOf("lblIncludeFormats"), Caption(7));
  bool levelEnabledForContents = true;
  QStringList levels;
  WhenModalOpens(QStringLiteral("frmSettings"), [&](QWidget& dialog) {
    auto* level = dialog.findChild<QComboBox*>(QStringLiteral("cboSimilarity"));
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(dialog.findChild<QRadioButton*>(QStringLiteral("optFileContents"))->isChecked());
    levelEnabledForContents = level->isEnabled();
    for (int i = 0; i < level->count(); ++i) levels << level->itemText(i);
    EXPECT_EQ(level->currentText(), "Similar");
    dialog.findChild<QRadioButton*>(QStringLiteral("optSimilarPictures"))->setChecked(true);
    EXPECT_TRUE(level->isEnabled());
    level->setCurrentIndex(level->findText(QStringLiteral("Very similar")));
    dialog.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
  });
  Action("mnuSettings")->trigger();

  EXPECT_FALSE(levelEnabledForContents) << "the level is for similar pictures only";
  EXPECT_EQ(levels, (QStringList{"Nearly identical", "Very similar", "Similar", "Loosely similar"}));
  EXPECT_TRUE(Window().settings().record.isSimilarPictures);
  EXPECT_EQ(Window().settings().record.similarity, pictures::SimilarityLevel::VerySimilar);
  const std::string file = SettingsFile();
  // The mode and the level are written as adjacent lines, with the level as a lower-case
  // hyphenated key.
  EXPECT_NE(file.find("optSimilarPictures=True\ncboSimilarity=very-similar\n"), std::string::npos) << file;
  // Step 1's label names the photo category while the mode is on, even though the stored category
  // stays 7.
  EXPECT_EQ(TextOf("lblIncludeFormats"), "Similar pictures: " + Caption(formats::kPhotoCategory));
  EXPECT_NE(file.find("IncludeFormat=7"), std::string::npos) << "Step 1's own choice is kept";

  // Back to File contents, cancelled: the next scan takes it all the same,
  // and Step 1 shows its category again.
  WhenModalOpens(QStringLiteral("frmSettings"), [](QWidget& dialog) {
    dialog.findChild<QRadioButton*>(QStringLiteral("optFileContents"))->setChecked(true);
    dialog.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
  });
  Action("mnuSettings")->trigger();
  EXPECT_EQ(TextOf("lblIncludeFormats"), Caption(7));
}

// Window fixture preloaded with the similar-pictures mode at the Similar level, over a folder tree
// that mixes pictures and text.
class SimilarPicturesWindowTest : public WindowTest {
 protected:
  /// Two sizes of one picture (the larger in the folder that sorts last),
  /// an unrelated picture, and two identical text files that only the
  /// content comparison would group; Step 1 searches Text Files.
  void SetUp() override {
    WindowTest::SetUp();
    // Seeds 5 and 11 give two different patterns, and Half gives a smaller copy of the first, so
    // only half.bmp and large.bmp should group.
    const Grey picture = Pattern(480, 360, 5);
    half = files.write("a/half.bmp", Bmp(Half(picture)));
    large = files.write("b/large.bmp", Bmp(picture));
    files.write("c/other.bmp", Bmp(Pattern(480, 360, 11)));
    files.write("a/notes.txt", "same words");
    files.write("b/notes.txt", "same words");
    WriteSettings("[Settings]\nsldMaxResults=50000\noptLow=True\nchkCrashProtection=1\n"
                  "optSimilarPictures=True\ncboSimilarity=similar\n[Include]\nIncludeFormat=7\n"
                  "[SubFolder]\nisCheckSubFolders=True\n");
    AddTypedFolder(files.folder());
  }
  const results::ResultList& Rows() { return Find<app::Step3Panel>("picStep3")->Rows(); }
  // On a miss it records a failure and returns row 0, so the test goes on instead of stopping at
  // the lookup.
  std::size_t RowOf(const std::string& path) {
    for (std::size_t i = 0; i < Rows().size(); ++i) {
      if (Rows().at(i).fullPath == path) return i;
    }
    ADD_FAILURE() << "no row for " << path;
    return 0;
  }
  void ScanAndFix() {
    ClickWidget(Find("imgScan"));
    // Any information message after the scan fails here, and the first one is printed to show why.
    ASSERT_TRUE(dialogs.informations.empty()) << dialogs.informations.front();
    ClickWidget(Find("imgFix"));
  }

  std::string half, large;
};

TEST_F(SimilarPicturesWindowTest, TheScanGroupsPhotosWhateverStepOneShowsAndKeepsTheLargest) {
  ScanAndFix();

  ASSERT_EQ(Rows().size(), 2u) << "the pictures only: the text files are not searched";
  // half.bmp comes first because its folder, a, sorts before b.
  EXPECT_EQ(Rows().at(0).fullPath, half);
  EXPECT_EQ(Rows().at(0).match, scan::GroupMatch::SimilarPicture);
  EXPECT_TRUE(Rows().at(RowOf(half)).checked);
  EXPECT_FALSE(Rows().at(RowOf(large)).checked) << "Select All Duplicates keeps the largest picture";
  EXPECT_TRUE(Action("mnuKeepLargestPicture")->isVisible());
  EXPECT_TRUE(fs::exists(config.path("cache.db"))) << "the hashes are remembered";

  // The keep-rules move the choice; "The Largest Picture" takes it back.
  Action("mnuKeepShortestPath")->trigger();
  ASSERT_TRUE(Rows().at(RowOf(large)).checked) << "both paths are as long: the first row is kept";
  Action("mnuKeepLargestPicture")->trigger();
  EXPECT_TRUE(Rows().at(RowOf(half)).checked);
  EXPECT_FALSE(Rows().at(RowOf(large)).checked);

  // File contents again: the same folder gives the text files' group, and
  // the picture rule is hidden.
  Window().settings().dialog.compare = settings::CompareOption::FileContents;
  ScanAndFix();
  ASSERT_EQ(Rows().size(), 2u);
  // The text files now group by content and are reported as sampled.
  EXPECT_EQ(Rows().at(0).match, scan::GroupMatch::Sampled);
  EXPECT_FALSE(Action("mnuKeepLargestPicture")->isVisible());
}

// The question before trashing similar pictures counts the files to move. Answering No stops
// before the delete dialog, and Yes, with the Undo offer declined, removes only the checked,
// smaller copy.
TEST_F(SimilarPicturesWindowTest, TrashingAsksFirstWithNoAsTheDefaultAndUndoBringsThePictureBack) {
  ScanAndFix();
  const std::string question =
      "These pictures are similar, not identical. 1 file will be moved to the trash although their contents differ. "
      "Continue?";

  dialogs.yesNoAnswers = {false};
  Action("mnuDeleteSelectedFiles")->trigger();
  EXPECT_EQ(dialogs.warnings, std::vector<std::string>{question});
  EXPECT_EQ(dialogs.deleteDialogs, 0);
  EXPECT_TRUE(fs::exists(half));

  dialogs.yesNoAnswers = {true};
  dialogs.undoAnswers = {false};
  Action("mnuDeleteSelectedFiles")->trigger();
  // The question is asked again for the second command, so two warnings are recorded.
  EXPECT_EQ(dialogs.warnings.size(), 2u);
  EXPECT_FALSE(fs::exists(half));
  EXPECT_TRUE(fs::exists(large));
  EXPECT_TRUE(Rows().at(RowOf(half)).managed);

  // Undo puts half.bmp back, and its row becomes unresolved again.
  Action("mnuUndoLastRemoval")->trigger();
  EXPECT_EQ(dialogs.informations.back(), "1 file was restored.");
  EXPECT_TRUE(fs::exists(half));
  EXPECT_FALSE(Rows().at(RowOf(half)).managed);
}

}  // namespace
}  // namespace veltrix::testing
