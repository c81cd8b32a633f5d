/*
 * Drives the main window through the WindowTest fixture with simulated clicks, keys, hovers and
 * resizes. It checks which panels and pictures are shown, label texts, the settings file, and what
 * the scripted dialogs and shell recorded. Answers for dialogs and folder pickers are queued in
 * the fixture before the action that asks for them, and each is consumed in order. Code that must
 * run in the middle of a scan goes into `yielder.actions`, keyed by the scan's yield count. That
 * lets a test click Stop or Exit, or read enabled states, while the scan is still running.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QSlider>
#include <QTest>
#include <QProgressBar>

#include <filesystem>

#include "app/Step3Panel.h"
#include "formats/FormatCategories.h"
#include "scan/ScanObserver.h"
#include "results/Summary.h"
#include "settings/SettingsModel.h"
#include "window/StepSwitching.h"
#include "window/WindowLayout.h"
#include "window/WindowTexts.h"
#include "WindowTestSupport.h"

namespace veltrix::testing {
namespace {

QString Caption(int category) {
  // Returns the caption that lblIncludeFormats is expected to show for a category index.
  return QString::fromLatin1(formats::CategoryAt(category)->caption.data());
}

// ---- Start-up --------------------------------------------------------------

TEST_F(WindowTest, StartsOnStepOneWithTheDesignedDefaultsWithoutSettingsFile) {
  Window();
  EXPECT_TRUE(Shown("picStep1"));
  EXPECT_TRUE(Shown("picStep1Status"));
  EXPECT_FALSE(Shown("picStep2"));
  EXPECT_FALSE(Shown("picStep3"));
  EXPECT_EQ(Window().windowTitle(), "Veltrix");
  // All Files is in force and shown until another category is chosen.
  EXPECT_EQ(TextOf("lblIncludeFormats"), Caption(formats::kAllFiles));
  EXPECT_EQ(Window().settings().record.lgFormat, formats::kAllFiles);
  EXPECT_EQ(TextOf("lblInclude"), "Search:");
  EXPECT_EQ(PictureOf("imgCheckSubFolders"), "imgOff");
  EXPECT_FALSE(Window().isCheckSubFolders());
  EXPECT_EQ(Find<QLineEdit>("txtFolderPatch")->text(), " Or Enter Folder Path here");
  EXPECT_EQ(TextOf("lblSoftwareVersion"), QString::fromStdString(window::SoftwareVersionText()));
  EXPECT_EQ(Window().strHoverButton(), "");
  // The settings dialog's designed state is what the first scan will use.
  EXPECT_EQ(Find<QSlider>("sldMaxResults")->value(), 50000);
  EXPECT_TRUE(Find<QRadioButton>("optLow")->isChecked());
  EXPECT_TRUE(Find<QCheckBox>("chkCrashProtection")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>("chkHiddenFiles")->isChecked());
  EXPECT_EQ(Find<QListWidget>("lstFolders")->frameShape(), QFrame::NoFrame);
  // Starting up without a settings file must not create one.
  EXPECT_FALSE(std::filesystem::exists(config.path("settings.ini")));
}

TEST_F(WindowTest, StartUpShowsTheStoredCategoryAndSubFolderFlag) {
  // The settings are written before anything touches the window, so start-up reads them.
  WriteSettings("[Include]\nIncludeFormat=8\n[SubFolder]\nisCheckSubFolders=True\n");
  EXPECT_EQ(TextOf("lblIncludeFormats"), Caption(8));
  EXPECT_EQ(Window().settings().record.lgFormat, 8);
  EXPECT_EQ(PictureOf("imgCheckSubFolders"), "imgOn");
  EXPECT_TRUE(Window().isCheckSubFolders());
}

TEST_F(WindowTest, SubFolderToggleFlipsAndSavesAtOnce) {
  ClickWidget(Find("imgCheckSubFolders"));
  EXPECT_EQ(PictureOf("imgCheckSubFolders"), "imgOn");
  EXPECT_NE(SettingsFile().find("isCheckSubFolders=True"), std::string::npos);
  // A click on the sub-folder caption toggles the switch just as the picture does, and each flip
  // is written to the file.
  ClickWidget(Find("lblSubFolder"));
  EXPECT_EQ(PictureOf("imgCheckSubFolders"), "imgOff");
  EXPECT_NE(SettingsFile().find("isCheckSubFolders=False"), std::string::npos);
}

// ---- Steps -----------------------------------------------------------------

TEST_F(WindowTest, TabsSwitchPanelsStatusBarsAndTabPictures) {
  // Step One appears twice so that clicking the tab already in force is checked as well.
  const std::array<window::Step, 4> order = {window::Step::Two, window::Step::Three,
                                             window::Step::One, window::Step::One};
  for (const window::Step step : order) {
    // The index subtracts 1 from the step's value, so it relies on Step::One converting to 1.
    const auto index = static_cast<std::size_t>(step) - 1;
    SCOPED_TRACE(index + 1);
    ClickWidget(Find(std::string(window::kStepTabs[index]).c_str()));
    // ShowStep gives the expected visibility and tab pictures for the step, and each of the three
    // panels, status bars and tabs must match it.
    const window::StepView& view = window::ShowStep(step);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(Shown(std::string(window::kStepPanels[i]).c_str()), view.visible[i]);
      EXPECT_EQ(Shown(std::string(window::kStepStatusBars[i]).c_str()), view.visible[i]);
      EXPECT_EQ(PictureOf(std::string(window::kStepTabs[i]).c_str()),
                QString::fromLatin1(view.tabPictures[i].data()));
    }
  }
}

TEST_F(WindowTest, StepTwoBeforeAnyScanAsksToReturnAndOpensTheGuide) {
  ClickWidget(Find("imgStep2"));
  EXPECT_TRUE(Shown("imgReturnStep1"));
  for (const char* hidden : {"imgStop", "imgFix", "imgRescan", "imgRescanBig", "ProgressBar",
                             "lblFilesScannedLabel", "lblDuplicates"}) {
    EXPECT_FALSE(Shown(hidden)) << hidden;
  }
  EXPECT_EQ(TextOf("lblStep2Message"), "Step 2. Scan Summary");
  ClickWidget(Find("imgReturnStep1"));
  // The return picture opens the tutorials address exactly once, and New Version then opens the
  // product page.
  ASSERT_EQ(shell.openedUrls.size(), 1u);
  EXPECT_EQ(shell.openedUrls[0], window::TutorialsUrl());
  Action("mnuNewVersion")->trigger();
  EXPECT_EQ(shell.openedUrls.back(), window::ProductPageUrl());
}

TEST_F(WindowTest, MainMenuHoldsItsEntriesInOrder) {
  auto* menu = Find<QMenu>("mnuMenu");
  QStringList names;
  for (QAction* action : menu->actions()) names << action->objectName();
  EXPECT_EQ(names, QStringList({"mnuSettings", "mnuDash1", "mnuAbout", "mnuNewVersion",
                                "mnuTutorials", "mnuDash2", "mnuExit"}));
  EXPECT_EQ(Action("mnuSettings")->text(), "&Settings...");
  EXPECT_EQ(Action("mnuExit")->text(), "E&xit");
}

TEST_F(WindowTest, AboutShowsTheVersionOpensTheGuideAndClosesWithOk) {
  QString shown;
  bool okHadFocus = false;
  WhenModalOpens(QStringLiteral("frmAbout"), [&](QWidget& about) {
    auto* text = about.findChild<QLabel*>(QStringLiteral("lblAbout"));
    ASSERT_NE(text, nullptr);
    shown = text->text();
    // Emitting linkActivated stands in for clicking the guide link. The URL it opens is checked
    // after the box closes.
    emit text->linkActivated(QStringLiteral("guide"));
    auto* ok = about.findChild<QPushButton*>(QStringLiteral("cmdOK"));
    ASSERT_NE(ok, nullptr);
    // Either check counts as focus, since the dialog may not be active while it is inspected.
    okHadFocus = ok->hasFocus() || about.focusWidget() == ok;
    EXPECT_EQ(ok->text(), "OK");
    // The OK button's bottom-right corner, mapped to parent coordinates, must lie inside the
    // dialog's geometry, so the button is not cut off.
    EXPECT_TRUE(about.geometry().contains(ok->mapTo(&about, ok->rect().bottomRight()) + about.pos()));
    QTest::keyClick(ok, Qt::Key_Return);  // Enter on OK closes the box
  });
  Action("mnuAbout")->trigger();
  EXPECT_TRUE(okHadFocus);
  EXPECT_NE(shown.toStdString().find(window::SoftwareVersionText()), std::string::npos) << shown.toStdString();
  // The text must not still show a "Loading" placeholder.
  EXPECT_EQ(shown.toStdString().find("Loading"), std::string::npos);
  // Run from a build, the guide is the source tree's.
  ASSERT_EQ(shell.openedUrls.size(), 1u);
  EXPECT_EQ(shell.openedUrls[0], window::FileUrl(std::filesystem::path(VELTRIX_TEST_SOURCE_DIR) / "docs/guide.html"));
}

// ---- Hover -----------------------------------------------------------------

TEST_F(WindowTest, ScanAndFixDropTheirHoverPictureWhenClicked) {
  files.write("a/x.txt", "same");
  files.write("b/x.txt", "same");
  AddTypedFolder(files.folder());
  MoveMouseOver(Find("imgScan"));
  ASSERT_EQ(PictureOf("imgScan"), "imgScanClick");
  ClickWidget(Find("imgScan"));
  EXPECT_EQ(PictureOf("imgScan"), "imgScan");
  MoveMouseOver(Find("imgFix"));
  ASSERT_NE(Window().strHoverButton(), "");
  ClickWidget(Find("imgFix"));
  EXPECT_EQ(Window().strHoverButton(), "");
  Window().ShowStep1();
  EXPECT_EQ(PictureOf("imgScan"), "imgScan");
}

TEST_F(WindowTest, HoverHighlightsAndOnlyBackgroundSurfacesRestore) {
  MoveMouseOver(Find("imgScan"));
  EXPECT_EQ(PictureOf("imgScan"), "imgScanClick");
  EXPECT_EQ(Window().strHoverButton(), "scan");

  // Not a background surface: the highlight stays.
  MoveMouseOver(Find<QListWidget>("lstFoldersEx")->viewport());
  MoveMouseOver(Find("lblSubFolder"));
  EXPECT_EQ(PictureOf("imgScan"), "imgScanClick");

  MoveMouseOver(Find("picStep1"));
  EXPECT_EQ(PictureOf("imgScan"), "imgScan");
  EXPECT_EQ(Window().strHoverButton(), "");

  // A new button takes the key; the old one keeps its picture until its key
  // is cleared.
  MoveMouseOver(Find("cmdAddFolderEx"));
  EXPECT_EQ(PictureOf("cmdAddFolderEx"), "imgAddFolderClick");
  MoveMouseOver(Find("fraExcludeFolders"));
  EXPECT_EQ(PictureOf("cmdAddFolderEx"), "imgAddFolder");

  MoveMouseOver(Find("picAddFolderSmall"));
  MoveMouseOver(Find<QListWidget>("lstFolders")->viewport());
  EXPECT_EQ(PictureOf("picAddFolderSmall"), "imgAddSmallNormal");
  EXPECT_EQ(Find("imgScan")->toolTip(), "Start Scanning folders for duplicate");
}

// ---- Layout ----------------------------------------------------------------

TEST_F(WindowTest, LayoutSnapsToTheMinimumAndPlacesControls) {
  Window().show();
  Window().resize(400, 300);
  // A resize below the minimum snaps the window to 864 by 581.
  EXPECT_EQ(Window().size(), QSize(864, 581));
  const window::WindowLayout layout =
      window::LayoutWindow(window::kMinimumOuterWidth, window::kMinimumOuterHeight);
  for (const char* name : {"picStep1", "fraExcludeFolders", "lstFolders", "imgScan",
                           "imgCheckSubFolders", "ProgressBar", "picbottomStatus"}) {
    SCOPED_TRACE(name);
    // The expected geometry comes from LayoutWindow at the minimum outer size, converted to pixels
    // by ToPixels.
    const window::PixelRect expected = window::ToPixels(layout.At(name));
    EXPECT_EQ(Find(name)->geometry(),
              QRect(expected.left, expected.top, expected.width, expected.height));
  }

  // The window grows by 200 by 100 pixels. The layout is computed with 3000 by 1500 extra units,
  // 15 units per pixel in each direction.
  Window().resize(864 + 200, 581 + 100);
  const window::WindowLayout wider = window::LayoutWindow(
      window::kMinimumOuterWidth + 3000, window::kMinimumOuterHeight + 1500);
  const window::PixelRect scan = window::ToPixels(wider.At("imgScan"));
  EXPECT_EQ(Find("imgScan")->pos(), QPoint(scan.left, scan.top));
  const window::PixelRect exclude = window::ToPixels(wider.At("fraExcludeFolders"));
  EXPECT_EQ(Find("fraExcludeFolders")->geometry(),
            QRect(exclude.left, exclude.top, exclude.width, exclude.height));
}

// ---- Scan ------------------------------------------------------------------

TEST_F(WindowTest, ScanWithoutSearchFolderSaysSoEvenWithoutCategory) {
  ClickWidget(Find("imgScan"));
  // An empty search list is reported even when no category has been chosen.
  EXPECT_EQ(dialogs.informations,
            std::vector<std::string>{"Please Add Folder under the Search Folders before you proceed!"});
  EXPECT_TRUE(Shown("picStep1"));
}

TEST_F(WindowTest, TheSummaryLineFitsTheSmallestWindowWithEveryPiece) {
  files.write("a/x.txt", "same");
  files.write("b/x.txt", "same");
  AddTypedFolder(files.folder());
  ClickWidget(Find("imgScan"));
  ClickWidget(Find("imgFix"));
  Window().show();
  Window().resize(Window().minimumSize());
  // Pending events run so the resize to the minimum size is applied before the line is measured.
  QCoreApplication::processEvents();
  auto* line = Find<QLabel>("lblStep3Message");
  const QWidget* bar = line->parentWidget();
  // A big tree's numbers (every count five digits, the widest sizes).
  const std::string wide =
      "Step 3. Manage Duplicates  -  Original Files: 14318;     Duplicates: 14318;     "
      "Disk Space Used: 99.9 GB;     Selected: 96170 / 14318    ( 99.9 GB ) ";
  // The label is cleared first, so the text read afterwards can only come from the Select All
  // command.
  line->setText(QString());
  emit Window().findChild<QAction*>(QStringLiteral("mnuSelectAll"))->triggered();  // writes the real line
  const QString real = line->text();
  // The line must end inside its bar, and its text must fit the label's width.
  EXPECT_LE(line->geometry().right(), bar->width());
  EXPECT_LE(line->fontMetrics().horizontalAdvance(real), line->width()) << real.toStdString();
  // The compact form of the widest line fits the smallest window too.
  const QString compact = QString::fromStdString(results::CompactSummaryText(wide));
  EXPECT_LE(line->fontMetrics().horizontalAdvance(compact), line->width()) << compact.toStdString();
  // Each piece of the summary must be in the real line, so fitting it to the width dropped none of
  // them.
  for (const char* piece : {"Original Files:", "Duplicates:", "Disk Space Used:", "Selected:", "("}) {
    EXPECT_TRUE(real.contains(QLatin1String(piece))) << piece;
  }
}

TEST_F(WindowTest, FoldersFromTheCommandLineStartInTheSearchList) {
  files.write("photos/a.txt", "x");
  files.write("music/b.txt", "x");
  // The missing folder is skipped with one message. Paths get a trailing "/", and one given with
  // "/" already is not doubled.
  Window().AddSearchFolders({files.path("photos"), files.path("missing"), files.path("music") + "/"});
  auto* list = Find<QListWidget>("lstFolders");
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(0)->text(), QString::fromStdString(files.path("photos") + "/"));
  EXPECT_EQ(list->item(1)->text(), QString::fromStdString(files.path("music") + "/"));
  EXPECT_EQ(dialogs.informations,
            std::vector<std::string>{"Specified path does not exists or inaccessible!"});
}

TEST_F(WindowTest, FirstScanOnAFreshProfileRunsWithAllFiles) {
  files.write("one.txt", "same content");
  files.write("two.txt", "same content");
  AddTypedFolder(files.folder());
  ASSERT_EQ(Find<QListWidget>("lstFolders")->count(), 1);
  ClickWidget(Find("imgScan"));
  // The message after << is built only when the check fails, so `front()` is never reached on an
  // empty list.
  EXPECT_TRUE(dialogs.informations.empty()) << dialogs.informations.front();
  EXPECT_TRUE(Shown("picStep2"));
  EXPECT_EQ(TextOf("lblDuplicates"), "2");
  // A scan on a fresh profile uses the defaults without writing the settings file.
  EXPECT_FALSE(std::filesystem::exists(config.path("settings.ini")));
}

TEST_F(WindowTest, WholeScanFromTypedPathEndsCompleted) {
  WriteSettings("[Include]\nIncludeFormat=0\n");
  files.write("a/one.txt", "same content");
  files.write("b/two.txt", "same content");
  files.write("c/other.txt", "different!!!");
  // The two 2048-byte files filled with 'x' form a second group of duplicates.
  files.writeFilled("d/big1.bin", 2048, 'x');
  files.writeFilled("d/big2.bin", 2048, 'x');
  ClickWidget(Find("imgCheckSubFolders"));  // search the sub-folders
  AddTypedFolder(files.root().string());     // typed without the final "/"
  // The list shows the typed root with its trailing "/" added.
  ASSERT_EQ(Find<QListWidget>("lstFolders")->item(0)->text(),
            QString::fromStdString(files.folder()));

  ClickWidget(Find("imgScan"));

  EXPECT_TRUE(dialogs.log.empty()) << dialogs.log.front();
  EXPECT_TRUE(Shown("picStep2"));
  // Five files are found. one/two and big1/big2 make 4 duplicates in 2 groups, and other.txt is
  // unique.
  EXPECT_EQ(TextOf("lblFilesScanned"), "5");
  EXPECT_EQ(TextOf("lblTotalFiles"), "5");
  EXPECT_EQ(TextOf("lblDuplicates"), "4");
  EXPECT_EQ(TextOf("lblDuplicateGroup"), "2");
  EXPECT_FALSE(TextOf("lblSpaceUsed").isEmpty());
  // On completion the bar is full and the remaining time reads zero.
  EXPECT_EQ(Find<QProgressBar>("ProgressBar")->value(), 100);
  EXPECT_EQ(TextOf("lblStep2Message"), "Scan completed. Click on Step 3 to fix the duplicates.");
  EXPECT_EQ(TextOf("lblTimeRemaining"), "Time Remaining: 00:00:00");
  EXPECT_TRUE(TextOf("lblElapsedTime").startsWith("Elapsed Time: "));
  EXPECT_TRUE(Shown("imgFix"));
  EXPECT_TRUE(Shown("imgRescan"));
  for (const char* hidden : {"imgStop", "imgRescanBig", "imgReturnStep1"}) {
    EXPECT_FALSE(Shown(hidden)) << hidden;
  }
  EXPECT_TRUE(Find("imgStep1")->isEnabled());
  EXPECT_TRUE(Find("imgStep3")->isEnabled());
  EXPECT_TRUE(Action("mnuSettings")->isEnabled());
  EXPECT_EQ(Window().scanner().duplicates().size(), 4u);
  // The first scan took the dialog's designed values.
  EXPECT_EQ(Window().settings().record.intMaxResults, 50000);
  EXPECT_TRUE(Window().settings().record.isCrashProtection);

  ClickWidget(Find("imgRescan"));
  EXPECT_TRUE(Shown("picStep1"));
}

TEST_F(WindowTest, DuringTheScanTabsAndSettingsAreDisabled) {
  WriteSettings("[Include]\nIncludeFormat=0\n");
  files.write("a/one.txt", "x");
  AddTypedFolder(files.folder());
  bool tabsEnabled = true;
  bool settingsEnabled = true;
  // The action runs at the scan's first yield, while the scan is in progress. The count check
  // below proves it ran.
  yielder.actions[1] = [&] {
    tabsEnabled = Find("imgStep1")->isEnabled() || Find("imgStep3")->isEnabled();
    settingsEnabled = Action("mnuSettings")->isEnabled();
  };
  ClickWidget(Find("imgScan"));
  ASSERT_GE(yielder.count, 1);
  EXPECT_FALSE(tabsEnabled);
  EXPECT_FALSE(settingsEnabled);
  // After the scan ends, the tabs are enabled again.
  EXPECT_TRUE(Find("imgStep1")->isEnabled());
}

class StopTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // With sub-folders searched, the six folders give six equal files. That is enough yields to
    // reach the third one.
    WriteSettings("[Include]\nIncludeFormat=0\n[SubFolder]\nisCheckSubFolders=True\n");
    for (const char* folder : {"f1", "f2", "f3", "f4", "f5", "f6"}) {
      files.write(std::string(folder) + "/same.txt", "duplicate");
    }
    AddTypedFolder(files.folder());
  }
};

TEST_F(StopTest, StopAnsweredNoGoesOnThenYesAborts) {
  // The first Stop gets No and the scan goes on. The second Stop, at yield 3, gets Yes and aborts.
  dialogs.yesNoAnswers = {false, true};
  bool settingsEnabledAfterStop = false;
  yielder.actions[1] = [&] {
    ClickWidget(Find("imgStop"));
    // This is read right after the No answer returns, while the scan is still running.
    settingsEnabledAfterStop = Action("mnuSettings")->isEnabled();
  };
  yielder.actions[3] = [&] { ClickWidget(Find("imgStop")); };

  ClickWidget(Find("imgScan"));

  EXPECT_TRUE(settingsEnabledAfterStop);
  // Each Stop asks the same stop question, once per click.
  EXPECT_EQ(dialogs.questions, (std::vector<std::string>{std::string(scan::kStopQuestion),
                                                         std::string(scan::kStopQuestion)}));
  EXPECT_EQ(TextOf("lblStep2Message"), "Search aborted. Click on Rescan to start a new scan.");
  EXPECT_TRUE(Shown("imgRescanBig"));
  EXPECT_FALSE(Shown("imgFix"));
  EXPECT_FALSE(Shown("imgRescan"));
  EXPECT_FALSE(Shown("imgStop"));
  // After an abort, Step 3 is enabled, and only the big Rescan picture is offered.
  EXPECT_TRUE(Find("imgStep3")->isEnabled());
  ClickWidget(Find("imgRescanBig"));
  EXPECT_TRUE(Shown("picStep1"));
}

TEST_F(StopTest, ExitDuringTheScanOnlyAsksToStop) {
  dialogs.yesNoAnswers = {true};
  Window().show();
  bool closedEarly = false;
  QObject::connect(&Window(), &app::MainWindow::unloaded, [&] { closedEarly = true; });
  // Exit during the scan asks only the stop question. Yes aborts the scan but leaves the window
  // open.
  yielder.actions[1] = [&] { Action("mnuExit")->trigger(); };

  ClickWidget(Find("imgScan"));

  EXPECT_FALSE(closedEarly);
  EXPECT_TRUE(Window().isVisible());
  EXPECT_EQ(dialogs.questions.size(), 1u);
  EXPECT_TRUE(Shown("imgRescanBig"));

  // Once the scan has ended, Exit closes the window.
  Action("mnuExit")->trigger();
  EXPECT_TRUE(closedEarly);
  EXPECT_FALSE(Window().isVisible());
}

TEST_F(WindowTest, VanishedSearchFoldersAddNothingAndSayNothing) {
  WriteSettings("[Include]\nIncludeFormat=0\n");
  const std::string first = files.mkdir("gone1");
  const std::string second = files.mkdir("gone2");
  files.write("kept/a.txt", "a");
  AddTypedFolder(first);
  AddTypedFolder(second);
  AddTypedFolder(files.path("kept"));
  // The folders are removed after being listed but before the scan starts.
  std::filesystem::remove(first);
  std::filesystem::remove(second);

  ClickWidget(Find("imgScan"));

  EXPECT_TRUE(dialogs.informations.empty());
  // Vanished folders are not counted as skipped, and no message is shown for them.
  EXPECT_EQ(Window().skippedFolderCount(), 0);
  EXPECT_EQ(TextOf("lblStep2Message"), "Scan completed. Click on Step 3 to fix the duplicates.");
}

TEST_F(WindowTest, AScanCutShortByMaxResultsSaysSoAfterTheCompletionText) {
  WriteSettings("[Settings]\nsldMaxResults=1000\n[Include]\nIncludeFormat=0\n");
  // There are 1100 equal files against a limit of 1000. The message gives the limit with a
  // thousands separator, "1,000".
  for (int i = 0; i < 1100; ++i) files.write("many/f" + std::to_string(i) + ".txt", "same");
  AddTypedFolder(files.path("many"));

  ClickWidget(Find("imgScan"));

  EXPECT_EQ(TextOf("lblStep2Message"), "Scan completed. Click on Step 3 to fix the duplicates.");
  ASSERT_EQ(dialogs.informations.size(), 1u);
  EXPECT_EQ(dialogs.informations[0],
            "The search stopped after 1,000 files because of the Max Results setting. Raise it in "
            "Settings to search every file.");
}

TEST_F(WindowTest, FolderListCommandsAndDeleteKey) {
  const std::string a = files.mkdir("a"), b = files.mkdir("b"), c = files.mkdir("c");
  for (const std::string& folder : {a, b, c}) AddTypedFolder(folder);
  auto* list = Find<QListWidget>("lstFolders");
  ASSERT_EQ(list->count(), 3);
  list->item(0)->setSelected(true);
  list->item(2)->setSelected(true);
  // The Delete key, sent directly to the list, removes both selected rows, 0 and 2, and leaves b.
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QCoreApplication::sendEvent(list, &del);
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(list->item(0)->text(), QString::fromStdString(b + "/"));

  // The folder picker's answer is queued, and its title is recorded when the picker is used.
  dialogs.folderAnswers = {c};
  ClickWidget(Find("cmdAddFolderEx"));
  EXPECT_EQ(dialogs.folderTitles.back(), "Select Exclude folder");
  EXPECT_EQ(Find<QListWidget>("lstFoldersEx")->count(), 1);
  ClickWidget(Find("cmdClearFolderEx"));
  EXPECT_EQ(Find<QListWidget>("lstFoldersEx")->count(), 0);

  // The small remove picture puts the placeholder back in the path box. The add picture then
  // rejects that placeholder as a path that does not exist.
  ClickWidget(Find("picRemoveFolderSmall"));
  EXPECT_EQ(Find<QLineEdit>("txtFolderPatch")->text(), " Or Enter Folder Path here");
  ClickWidget(Find("picAddFolderSmall"));
  EXPECT_EQ(dialogs.informations.back(), "Specified path does not exists or inaccessible!");
}

}  // namespace
}  // namespace veltrix::testing
