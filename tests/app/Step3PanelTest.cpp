/*
 * Exercises the Step 3 panel, meaning its results grid, Manage menu, preview and summary line,
 * against real files. A scanner runs over a temporary tree, deletions go through the POSIX file
 * operations and trash, and scripted dialogs record each prompt and replay answers queued
 * beforehand. The fixture builds one panel over a shared bundle of services. Scan hands a finished
 * byte-exact scan to the panel, and a test then calls FixDuplicates or OnStep3Tab to build the
 * rows. Menu entries are triggered by object name, results are read back through Rows, the grid's
 * model and the status label, and every answer must be queued before the command that asks for it.
 */
#include "app/Step3Panel.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <QHeaderView>
#include <QLocale>
#include <QScrollBar>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "paths/Formatters.h"
#include "actions/Journal.h"
#include "platform/Clock.h"
#include "support/RecordingPlatform.h"
#include "platform/posix/PosixFileOperations.h"
#include "platform/posix/PosixTrash.h"
#include "platform/qt/QtYielder.h"
#include "support/ScriptedDialogs.h"
#include "results/ResultRow.h"
#include "results/qt/ElidingDelegate.h"
#include "scan/DuplicateScanner.h"
#include "scan/ScanObserver.h"
#include "settings/SettingsModel.h"
#include "settings/SettingsStore.h"
#include "support/QtApplication.h"
#include "support/ScopedEnv.h"
#include "support/TempTree.h"

namespace veltrix::app {
namespace {

using results::ResultColumn;
using testing::ScopedEnv;

struct QtApp {
  // As the first member, this creates the QApplication before any widget member, such as the
  // status label, is built.
  QtApp() { testing::EnsureQApplication(); }
};

class Step3PanelTest : public ::testing::Test {
 protected:
  Step3PanelTest() {
    settingsModel.record.isCrashProtection = true;
    panel = std::make_unique<Step3Panel>(
        Step3Panel::Services{dialogs, dialogs, settingsModel, &status, nullptr, files, trash, shell, yielder, journal}, nullptr);
    panel->show();
  }

  /// Scans the whole tree, byte for byte, and hands the result to the panel.
  void Scan() {
    scan::ScanRequest request;
    request.searchFolders = {tree.folder()};
    request.includeSubFolders = true;
    request.settings.maxResults = 0;
    request.settings.accuracy = scan::kAccuracyExact;
    scan::NullScanObserver observer;
    // NullYielder lets the scan run to its end without returning to the event loop.
    platform::NullYielder yielder;
    platform::SteadyClock clock;
    const scan::ScanOutcome outcome = scanner.RunScan(request, observer, yielder, clock);
    // The scanned file count is passed along too; the summary shows it as Original Files, which is
    // 6 in the first test.
    panel->SetScanResults(&scanner.duplicates(), outcome.progress.totalFiles);
  }

  QTableView* Grid() { return panel->findChild<QTableView*>("rptDuplicate"); }
  QAbstractItemModel* Model() { return Grid()->model(); }
  QAction* Action(const char* name) {
    // Entries are looked up under the Manage menu, and a missing name is reported before the
    // caller uses the pointer.
    QAction* action = panel->findChild<QMenu*>("mnuManage")->findChild<QAction*>(name);
    EXPECT_NE(action, nullptr) << name;
    return action;
  }
  QModelIndex Cell(int row, ResultColumn column) { return Model()->index(row, static_cast<int>(column)); }
  // Setting the current index is what moves the preview to that row in the tests below.
  void Focus(int row) { Grid()->setCurrentIndex(Cell(row, ResultColumn::FileName)); }
  int RowOf(const std::string& fullPath) {
    const auto& rows = panel->Rows().rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].fullPath == fullPath) return static_cast<int>(i);
    }
    // Returns -1 when no row has that path.
    return -1;
  }
  std::vector<std::string> FullPaths() {
    std::vector<std::string> paths;
    for (const results::ResultRow& row : panel->Rows().rows()) paths.push_back(row.fullPath);
    return paths;
  }
  std::vector<bool> Checks() {
    std::vector<bool> checks;
    for (const results::ResultRow& row : panel->Rows().rows()) checks.push_back(row.checked);
    return checks;
  }
  // Text of the label with that object name.
  QString Line(const char* name) { return panel->findChild<QLabel*>(name)->text(); }

  QtApp app;
  testing::TempTree tree;
  // Folder for the journal, so each test starts with no recorded removals.
  testing::TempTree data;
  platform::ScriptedDialogs dialogs;
  platform::PosixFileOperations files;
  platform::PosixTrash trash;
  platform::RecordingShell shell;
  platform::QtYielder yielder;
  actions::Journal journal{data.folder()};
  settings::SettingsStore store{""};
  settings::SettingsModel settingsModel{store};
  QLabel status;
  scan::DuplicateScanner scanner;
  std::unique_ptr<Step3Panel> panel;
};

// Builds the expected status line, with Original Files fixed at 6, the files written by the first
// test. For example, Summary(5, size(70), 3, size(40)) means five duplicate rows using 70 bytes,
// three of which, 40 bytes in all, are selected.
std::string Summary(int rows, const std::string& used, int selected, const std::string& selectedSize) {
  return "Step 3. Manage Duplicates  -  Original Files: 6;     Duplicates: " + std::to_string(rows) +
         ";     Disk Space Used: " + used + ";     Selected: " + std::to_string(selected) + " / " +
         std::to_string(rows) + "    ( " + selectedSize + " ) ";
}

TEST_F(Step3PanelTest, ScanFixTrashClearAndExport) {
  // Six files make two groups plus one unique file: three 10-byte copies and two 20-byte ones,
  // giving five rows that use 3 x 10 + 2 x 20 = 70 bytes.
  const std::string a1 = tree.writeFilled("files/a/one.txt", 10, 'A');
  const std::string b1 = tree.writeFilled("files/b/one.txt", 10, 'A');
  const std::string c1 = tree.writeFilled("files/c/one copy.txt", 10, 'A');
  const std::string a2 = tree.writeFilled("files/a/two.dat", 20, 'B');
  const std::string b2 = tree.writeFilled("files/b/sub/two.dat", 20, 'B');
  tree.writeFilled("files/a/unique.txt", 5, 'C');
  testing::TempTree homeTree;
  const std::string dataHome = homeTree.path("home/.local/share");
  // HOME and XDG_DATA_HOME point into a temporary tree, so the trash used below lies under
  // dataHome.
  ScopedEnv home("HOME", homeTree.path("home"));
  ScopedEnv data("XDG_DATA_HOME", dataHome);

  Scan();
  // The panel turns the window's commands off while it builds the rows and on again at the end, so
  // exactly two signals arrive.
  QSignalSpy windowCommands(panel.get(), &Step3Panel::windowCommandsEnabled);
  panel->FixDuplicates();
  EXPECT_FALSE(panel->IsBusy());
  ASSERT_EQ(windowCommands.count(), 2);
  EXPECT_FALSE(windowCommands[0][0].toBool());
  EXPECT_TRUE(windowCommands[1][0].toBool());

  EXPECT_EQ(FullPaths(), (std::vector<std::string>{a1, b1, c1, a2, b2}));
  // The first row of each group stays unchecked as the original; the three checked copies hold 10
  // + 10 + 20 = 40 bytes.
  EXPECT_EQ(Checks(), (std::vector<bool>{false, true, true, false, true}));
  // The expected sizes use the locale's decimal point, as the panel does.
  const char point = QLocale().decimalPoint().at(0).toLatin1();
  const auto size = [&](paths::ByteCount bytes) { return paths::FormatSize(bytes, point); };
  EXPECT_EQ(status.text().toStdString(), Summary(5, size(70), 3, size(40)));
  EXPECT_TRUE(Grid()->isVisible());
  EXPECT_FALSE(panel->findChild<QWidget*>("ProgressBarList")->isVisible());
  EXPECT_FALSE(panel->findChild<QWidget*>("imgCreatingList")->isVisible());

  // Clearing a check box by hand refreshes the summary at once.
  ASSERT_TRUE(Model()->setData(Cell(2, ResultColumn::Check), Qt::Unchecked, Qt::CheckStateRole));
  EXPECT_EQ(status.text().toStdString(), Summary(5, size(70), 2, size(30)));

  dialogs.deleteAnswers = {actions::DeleteMethod::Recycle};
  // Only b1 and b2 are still checked. Both land in the trash under their own names, and c1 stays.
  Action("mnuDeleteSelectedFiles")->trigger();
  EXPECT_EQ(dialogs.informations, std::vector<std::string>{"File successfully deleted!"});
  EXPECT_EQ(testing::readFile(dataHome + "/Trash/files/one.txt"), std::string(10, 'A'));
  EXPECT_EQ(testing::readFile(dataHome + "/Trash/files/two.dat"), std::string(20, 'B'));
  EXPECT_FALSE(std::filesystem::exists(b1));
  EXPECT_FALSE(std::filesystem::exists(b2));
  EXPECT_TRUE(std::filesystem::exists(c1));
  // Resolved rows are drawn struck out and lose their check box.
  for (const int row : {1, 4}) {
    SCOPED_TRACE(row);
    EXPECT_TRUE(panel->Rows().at(static_cast<std::size_t>(row)).managed);
    EXPECT_TRUE(Model()->data(Cell(row, ResultColumn::FileName), Qt::FontRole).value<QFont>().strikeOut());
    EXPECT_FALSE(Model()->data(Cell(row, ResultColumn::Check), Qt::CheckStateRole).isValid());
  }
  EXPECT_FALSE(Model()->data(Cell(0, ResultColumn::FileName), Qt::FontRole).value<QFont>().strikeOut());
  // Used space falls by the 30 bytes removed, to 40, and nothing is selected any more.
  EXPECT_EQ(status.text().toStdString(), Summary(5, size(40), 0, size(0)));

  Action("mnuClearResolved")->trigger();
  // Clearing drops the resolved rows and also a2, which is left alone in its group; only a1 and c1
  // remain.
  EXPECT_EQ(FullPaths(), (std::vector<std::string>{a1, c1}));

  const std::string exported = tree.path("export/list.txt");
  tree.mkdir("export");
  dialogs.yesNoAnswers = {false};
  dialogs.saveAnswers = {exported};
  Action("mnuExportTxt")->trigger();
  EXPECT_EQ(dialogs.saveTitles, std::vector<std::string>{"Export Duplicate List"});
  // The exported list uses CRLF line ends: one header per group with its number and file size,
  // then each path indented by four spaces.
  EXPECT_EQ(testing::readFile(exported), "\r\nDuplicate Group: 0;     File size: " + size(10) +
                                             "\r\n    " + a1 + "\r\n    " + c1 + "\r\n");
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"Duplicate files list saved succesfully to: " + exported});
  // The summary follows the cleared list: two rows using 2 x 10 = 20 bytes.
  EXPECT_EQ(status.text().toStdString(), Summary(2, size(20), 0, size(0)));
}

TEST_F(Step3PanelTest, ResolvedFocusedRowGreysTheSingleFileEntriesOnlyForTheGridButton) {
  // Three copies of one file. Row 1 is resolved by a permanent delete through the Del key, and the
  // menu's states are then checked for each way of opening it.
  tree.write("files/a/x.txt", "same");
  tree.write("files/b/x.txt", "same");
  tree.write("files/c/x.txt", "same");
  Scan();
  panel->FixDuplicates();
  ASSERT_EQ(panel->Rows().size(), 3u);

  // The Del key on the grid deletes the focused row's file.
  Focus(1);
  // The panel has to be the active window with the grid focused before a key press reaches the
  // grid. Focus arrives asynchronously, hence the wait.
  panel->activateWindow();
  QApplication::setActiveWindow(panel.get());
  Grid()->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Grid()->hasFocus(); }));
  dialogs.deleteAnswers = {actions::DeleteMethod::Permanent};
  QTest::keyClick(Grid(), Qt::Key_Delete);
  ASSERT_EQ(dialogs.deleteDialogs, 1);
  ASSERT_TRUE(panel->Rows().at(1).managed);

  const QPoint onRow1 = Grid()->visualRect(Cell(1, ResultColumn::FileName)).center();
  // A left click on the resolved row greys Rename and Delete for that file only and leaves the
  // other entries enabled.
  QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, onRow1);
  EXPECT_EQ(panel->Rows().focused(), 1u);
  EXPECT_FALSE(Action("mnuRenameFile")->isEnabled());
  EXPECT_FALSE(Action("mnuDeleteFile")->isEnabled());
  for (const char* name : {"mnuOpenFolderFile", "mnuSelectAll", "mnuClearResolved", "mnuExportSelectedFile",
                           "mnuExportTxt", "mnuCopySelectedFiles", "mnuDeleteSelectedFiles"}) {
    EXPECT_TRUE(Action(name)->isEnabled()) << name;
  }
  auto* menu = panel->findChild<QMenu*>("mnuManage");
  EXPECT_FALSE(menu->isVisible()) << "a left click only recomputes the states";

  // The Del key leaves a resolved row alone.
  QTest::keyClick(Grid(), Qt::Key_Delete);
  EXPECT_EQ(dialogs.deleteDialogs, 1);

  // Opened from the Manage button, the menu keeps the single-file entries enabled even though the
  // focused row is resolved.
  QTest::mouseClick(panel->findChild<QWidget*>("imgManage"), Qt::LeftButton);
  EXPECT_TRUE(Action("mnuRenameFile")->isEnabled());
  EXPECT_TRUE(Action("mnuDeleteFile")->isEnabled());
  EXPECT_TRUE(menu->isVisible());
  menu->hide();

  // A right click on the resolved row opens the menu with the single-file Delete greyed again.
  QTest::mousePress(Grid()->viewport(), Qt::RightButton, {}, onRow1);
  EXPECT_FALSE(Action("mnuDeleteFile")->isEnabled());
  EXPECT_TRUE(menu->isVisible());
  menu->hide();
}

TEST_F(Step3PanelTest, ManageMenuHasEveryEntryWithItsCaption) {
  // Lists the Manage menu's entries in order, with each separator shown as a dash, then checks its
  // two submenus, its shortcuts and the sort toggle.
  auto* menu = panel->findChild<QMenu*>("mnuManage");
  QStringList shown;
  for (QAction* action : menu->actions()) shown << (action->isSeparator() ? "-" : action->text());
  EXPECT_EQ(shown, (QStringList{"Open the Folder Containing this file", "Rename this file", "Delete this file",
                                "-", "Select All", "Select None", "Select All Duplicates",
                                "Select Duplicates Keeping", "Clear Resolved Duplicates from the list",
                                "Largest Groups First", "-", "Export All Duplicates List to",
                                "-", "Copy Selected Files to Folder", "Move Selected Files to Folder",
                                "Delete Selected Files", "-", "Undo Last Removal"}));
  auto* exportMenu = menu->findChild<QMenu*>("mnuExportSelectedFile");
  ASSERT_NE(exportMenu, nullptr);
  ASSERT_EQ(exportMenu->actions().size(), 2);
  EXPECT_EQ(exportMenu->actions()[0]->objectName(), "mnuExportClipboard");
  EXPECT_EQ(exportMenu->actions()[1]->text(), "*.TXT File");
  auto* keepMenu = menu->findChild<QMenu*>("mnuSelectKeeping");
  ASSERT_NE(keepMenu, nullptr);
  QStringList keepShown;
  for (QAction* action : keepMenu->actions()) keepShown << action->text();
  EXPECT_EQ(keepShown, (QStringList{"The Newest File", "The Oldest File", "The Shortest Path",
                                    "Files in Folder...", "The Largest Picture"}));
  EXPECT_FALSE(Action("mnuKeepLargestPicture")->isVisible()) << "a rule for similar pictures only";
  // The keys are shown in the menu.
  const std::vector<std::pair<const char*, QKeySequence>> keys{
      {"mnuDeleteFile", QKeySequence(Qt::Key_Delete)},
      {"mnuDeleteSelectedFiles", QKeySequence(Qt::SHIFT | Qt::Key_Delete)},
      {"mnuSelectAll", QKeySequence(Qt::CTRL | Qt::Key_A)},
      {"mnuSelectNone", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A)},
      {"mnuExportTxt", QKeySequence(Qt::CTRL | Qt::Key_E)},
  };
  for (const auto& [name, key] : keys) EXPECT_EQ(Action(name)->shortcut(), key) << name;
  EXPECT_TRUE(Action("mnuLargestGroupsFirst")->isCheckable());
  EXPECT_FALSE(Action("mnuLargestGroupsFirst")->isChecked());

  // An empty grid: the Manage button greys all entries.
  QTest::mouseClick(panel->findChild<QWidget*>("imgManage"), Qt::LeftButton);
  EXPECT_FALSE(Action("mnuSelectAll")->isEnabled());
  EXPECT_FALSE(Action("mnuExportClipboard")->isEnabled());
  menu->hide();
}

TEST_F(Step3PanelTest, PreviewShowsPictureDimensionsAndOtherFilesTypes) {
  // A PNG, a PDF and a file named .jpg that holds text, each copied into a second folder so that
  // every one forms a group.
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::red);
  tree.mkdir("files/a");
  ASSERT_TRUE(picture.save(QString::fromStdString(tree.path("files/a/shot.png")), "PNG"));
  std::filesystem::create_directories(tree.path("files/b"));
  std::filesystem::copy_file(tree.path("files/a/shot.png"), tree.path("files/b/shot.png"));
  const std::string pdf = tree.write("files/a/paper.pdf", "%PDF-1.4\n%%EOF\n");
  tree.write("files/b/paper.pdf", "%PDF-1.4\n%%EOF\n");
  const std::string broken = tree.write("files/a/broken.jpg", "not a picture at all");
  tree.write("files/b/broken.jpg", "not a picture at all");
  Scan();
  panel->FixDuplicates();

  auto* viewer = panel->findChild<QLabel*>("GdViewer1");
  auto* icon = panel->findChild<QLabel*>("picIcon");
  Focus(RowOf(tree.path("files/a/shot.png")));
  EXPECT_EQ(Line("lblDimension"), "Dimensions: 40 x 30");
  EXPECT_TRUE(viewer->isVisible());
  EXPECT_FALSE(icon->isVisible());
  EXPECT_FALSE(viewer->pixmap().isNull());
  // The picture is scaled to fit the viewer, never wider than it.
  EXPECT_LE(viewer->pixmap().width(), viewer->width());
  EXPECT_TRUE(Line("lblModified").startsWith("Modified: "));
  EXPECT_EQ(panel->findChild<QPlainTextEdit*>("lblFile")->toPlainText().toStdString(),
            tree.path("files/a/shot.png"));

  Focus(RowOf(broken));
  // An unreadable picture gives no pixmap and no dimension line, and it shows no error dialog.
  EXPECT_TRUE(viewer->pixmap().isNull());
  EXPECT_EQ(Line("lblDimension"), "");
  EXPECT_TRUE(dialogs.log.empty());

  Focus(RowOf(pdf));
  // Other files show their type in the dimension line and an icon in place of the viewer.
  EXPECT_EQ(Line("lblDimension"), "File Type: Adobe Acrobat Files");
  EXPECT_FALSE(viewer->isVisible());
  EXPECT_TRUE(icon->isVisible());

  // A file removed since the scan empties the details instead of keeping the
  // previous file's.
  std::filesystem::remove(tree.path("files/b/paper.pdf"));
  Focus(RowOf(tree.path("files/b/paper.pdf")));
  EXPECT_EQ(Line("lblDimension"), "");
  EXPECT_EQ(Line("lblModified"), "");
  EXPECT_TRUE(panel->findChild<QPlainTextEdit*>("lblFile")->toPlainText().isEmpty());
}

TEST_F(Step3PanelTest, Step3TabBuildsOnlyForAFinishedScanWithAnEmptyList) {
  // OnStep3Tab builds the rows only when passed true, and ClearForNewScan empties them again.
  tree.write("files/a/x.txt", "same");
  tree.write("files/b/x.txt", "same");
  Scan();
  panel->OnStep3Tab(false);
  EXPECT_TRUE(panel->Rows().empty());
  panel->OnStep3Tab(true);
  EXPECT_EQ(panel->Rows().size(), 2u);
  panel->ClearForNewScan();
  EXPECT_TRUE(panel->Rows().empty());
}

TEST_F(Step3PanelTest, ShowingStep3AgainResolvesFilesMovedAwaySinceTheScan) {
  // Two groups: x.txt twice and y.txt three times.
  const std::string a = tree.write("files/a/x.txt", "same");
  const std::string b = tree.write("files/b/x.txt", "same");
  tree.write("files/a/y.txt", "other");
  tree.write("files/b/y.txt", "other");
  tree.write("files/c/y.txt", "other");
  Scan();
  panel->OnStep3Tab(true);
  ASSERT_EQ(panel->Rows().size(), 5u);
  const QString before = status.text();

  // Moved away behind the program's back: the original of x's group.
  std::filesystem::rename(a, tree.path("files/moved.txt"));
  std::filesystem::remove(tree.path("files/c/y.txt"));
  panel->OnStep3Tab(true);  // the list is not empty: no rebuild, a re-check

  ASSERT_EQ(panel->Rows().size(), 5u);
  // The moved file is resolved. b is resolved with it because no other copy of its group is left,
  // while y.txt keeps a group of two.
  EXPECT_TRUE(panel->Rows().at(RowOf(a)).managed);
  EXPECT_TRUE(panel->Rows().at(RowOf(b)).managed) << "the last copy left of its group";
  EXPECT_TRUE(panel->Rows().at(RowOf(tree.path("files/c/y.txt"))).managed);
  EXPECT_FALSE(panel->Rows().at(RowOf(tree.path("files/a/y.txt"))).managed);
  EXPECT_FALSE(panel->Rows().at(RowOf(tree.path("files/b/y.txt"))).managed);
  EXPECT_EQ(Model()->index(RowOf(a), 0).data(Qt::CheckStateRole), QVariant()) << "drawn resolved";
  EXPECT_NE(status.text(), before);
  // The rows are kept, so the duplicate count stays at 5 while the rest of the summary changes.
  EXPECT_NE(status.text().indexOf("Duplicates: 5;"), -1) << status.text().toStdString();
}

TEST_F(Step3PanelTest, TheSummaryLineFollowsEveryCommandAtOnce) {
  // With two copies, building the rows selects one of the two. Deleting it and clearing the
  // resolved rows must each show in the summary at once.
  tree.write("files/a/x.txt", "same");
  const std::string b = tree.write("files/b/x.txt", "same");
  Scan();
  panel->FixDuplicates();
  ASSERT_NE(status.text().indexOf("Selected: 1 / 2"), -1) << status.text().toStdString();

  Focus(RowOf(b));
  dialogs.deleteAnswers.push_back(actions::DeleteMethod::Permanent);
  Action("mnuDeleteFile")->trigger();
  ASSERT_FALSE(std::filesystem::exists(b));
  EXPECT_NE(status.text().indexOf("Selected: 0 / 2"), -1) << status.text().toStdString();

  Action("mnuClearResolved")->trigger();
  // Clearing also removes the original left alone in its group, so no rows remain.
  EXPECT_NE(status.text().indexOf("Duplicates: 0;"), -1) << status.text().toStdString();
}

TEST_F(Step3PanelTest, LargestGroupsFirstAndHeaderClicksMoveWholeGroups) {
  // Group 0 (the smallest files) frees 2 x 10 bytes; group 1 frees 1 x 300.
  tree.writeFilled("files/a/small.txt", 10, 'A');
  tree.writeFilled("files/b/small.txt", 10, 'A');
  tree.writeFilled("files/c/small.txt", 10, 'A');
  const std::string bigA = tree.writeFilled("files/a/big.bin", 300, 'B');
  const std::string bigB = tree.writeFilled("files/b/big.bin", 300, 'B');
  Scan();
  panel->FixDuplicates();
  ASSERT_EQ(panel->Rows().size(), 5u);
  EXPECT_EQ(panel->Rows().at(0).sizeBytes, 10) << "the build's order: smallest first";
  const std::vector<bool> checksBefore = Checks();

  // The toggle reorders whole groups and each row's check moves with it, so three rows stay
  // checked.
  Action("mnuLargestGroupsFirst")->trigger();
  EXPECT_EQ(FullPaths()[0], bigA);
  EXPECT_EQ(FullPaths()[1], bigB);
  // Each group's original is still its first row, and still unchecked.
  EXPECT_EQ(Checks(), (std::vector<bool>{false, true, false, true, true}));
  EXPECT_EQ(std::count(checksBefore.begin(), checksBefore.end(), true), 3);

  // Unchecked again: the build's order.
  Action("mnuLargestGroupsFirst")->trigger();
  EXPECT_EQ(panel->Rows().at(0).sizeBytes, 10);

  // The Size header sorts whole groups, largest first, then turned round.
  QHeaderView* header = Grid()->horizontalHeader();
  const int size = static_cast<int>(ResultColumn::Size);
  // The signal is emitted directly, as a click on the Size header would emit it.
  emit header->sectionClicked(size);
  EXPECT_EQ(FullPaths()[0], bigA);
  EXPECT_TRUE(header->isSortIndicatorShown());
  EXPECT_EQ(header->sortIndicatorSection(), size);
  // A second click on Size turns the order round, putting the smallest group first.
  emit header->sectionClicked(size);
  EXPECT_EQ(panel->Rows().at(0).sizeBytes, 10);
  // Other headers leave the order alone.
  const std::vector<std::string> now = FullPaths();
  emit header->sectionClicked(static_cast<int>(ResultColumn::FileName));
  EXPECT_EQ(FullPaths(), now);
}

TEST_F(Step3PanelTest, LargestGroupsFirstIsKeptInTheSettingsFile) {
  // The toggle's state is written to settings.ini under [Step3], and a later panel built over the
  // same store starts with it checked.
  testing::TempTree config;
  settings::SettingsStore kept(config.folder());
  {
    // The first panel is built and destroyed inside this block, before the file is read.
    Step3Panel first({dialogs, dialogs, settingsModel, &status, nullptr, files, trash, shell, yielder, journal, &kept}, nullptr);
    QAction* entry = first.findChild<QAction*>("mnuLargestGroupsFirst");
    ASSERT_NE(entry, nullptr);
    entry->trigger();
  }
  EXPECT_EQ(testing::readFile(config.path("settings.ini")), "[Step3]\nLargestGroupsFirst=True\n");
  Step3Panel second({dialogs, dialogs, settingsModel, &status, nullptr, files, trash, shell, yielder, journal, &kept}, nullptr);
  EXPECT_TRUE(second.findChild<QAction*>("mnuLargestGroupsFirst")->isChecked());
}

TEST_F(Step3PanelTest, KeysInTheGrid) {
  // Two copies of one file, with the grid focused on row 0.
  tree.write("files/a/x.txt", "same");
  tree.write("files/b/x.txt", "same");
  Scan();
  panel->FixDuplicates();
  QTableView* grid = Grid();
  grid->setFocus();
  Focus(0);

  // Ctrl+A checks every row, originals included, and Ctrl+Shift+A clears them all.
  QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(Checks(), (std::vector<bool>{true, true}));
  QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Checks(), (std::vector<bool>{false, false}));
  EXPECT_NE(status.text().indexOf("Selected: 0 / 2"), -1) << status.text().toStdString();

  // The Menu key and Shift+F10 open the grid's menu at the current row.
  auto* menu = panel->findChild<QMenu*>("mnuManage");
  for (const auto& [key, modifiers] : std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>{
           {Qt::Key_Menu, Qt::NoModifier}, {Qt::Key_F10, Qt::ShiftModifier}}) {
    QTest::keyClick(grid, key, modifiers);
    EXPECT_TRUE(menu->isVisible()) << key;
    const QRect row = grid->visualRect(Cell(0, ResultColumn::FileName));
    // The menu opens just under the current row: its top matches the row's bottom edge in screen
    // coordinates.
    EXPECT_EQ(menu->pos().y(), grid->viewport()->mapToGlobal(row.bottomLeft()).y());
    menu->hide();
  }

  // Tab leaves the grid instead of walking its cells.
  EXPECT_FALSE(grid->tabKeyNavigation());
}

TEST_F(Step3PanelTest, NothingElseStartsWhileABuildYields) {
  // A table of 100,000 entries keeps the build long enough to yield. The timer can fire only from
  // the event loop, which the test reaches only through the build's yields, so the callback runs
  // in the middle of the build.
  scan::DuplicateTable table(200000);
  for (int i = 0; i < 100000; ++i) {
    table.Add({"/nowhere/" + std::to_string(i % 97) + "/f" + std::to_string(i), 10, i / 2, {}});
  }
  panel->SetScanResults(&table, 100000);

  int seenDuringBuild = 0;
  bool menuOpened = false;
  std::size_t rowsDuringBuild = 0;
  // Each command tried during the build must be ignored while the panel is busy: no second build,
  // no menu and no rows yet.
  QTimer::singleShot(0, panel.get(), [&] {
    ++seenDuringBuild;
    EXPECT_TRUE(panel->IsBusy());
    panel->FixDuplicates();
    panel->OnStep3Tab(true);
    Action("mnuSelectNone")->trigger();
    Action("mnuClearResolved")->trigger();
    QTest::mouseClick(panel->findChild<QWidget*>("imgManage"), Qt::LeftButton);
    menuOpened = panel->findChild<QMenu*>("mnuManage")->isVisible();
    rowsDuringBuild = panel->Rows().size();
  });
  panel->FixDuplicates();

  ASSERT_EQ(seenDuringBuild, 1) << "the build yields to the event loop";
  EXPECT_FALSE(menuOpened);
  EXPECT_EQ(rowsDuringBuild, 0u);
  EXPECT_FALSE(panel->IsBusy());
  ASSERT_EQ(panel->Rows().size(), 100000u);
  // Select All Duplicates ran once, at the end of the one build.
  EXPECT_FALSE(panel->Rows().at(0).checked);
  EXPECT_TRUE(panel->Rows().at(1).checked);
  EXPECT_TRUE(Action("mnuSelectNone")->isEnabled());
}

TEST_F(Step3PanelTest, KeepRulesCheckWhatTheySay) {
  // Two groups, three 10-byte photos and two 20-byte b.txt files, with modification times set so
  // that each keep rule has one clear winner.
  const std::string backup = tree.writeFilled("files/Backup/deep/er/photo.jpg", 10, 'A');
  const std::string photos = tree.writeFilled("files/Photos/photo.jpg", 10, 'A');
  const std::string other = tree.writeFilled("files/PhotosOld/photo.jpg", 10, 'A');
  const std::string lone1 = tree.writeFilled("files/Backup/b.txt", 20, 'B');
  const std::string lone2 = tree.writeFilled("files/Other/b.txt", 20, 'B');
  // utimensat takes the access and modification times, both set here to the given seconds.
  const auto setTime = [](const std::string& path, long seconds) {
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  };
  setTime(backup, 3000);
  setTime(photos, 1000);
  setTime(other, 2000);
  setTime(lone1, 1000);
  setTime(lone2, 5000);
  Scan();
  panel->FixDuplicates();
  const auto checkedOf = [&](const std::string& path) -> bool { return Checks()[RowOf(path)]; };

  // Keep Newest leaves backup (3000) and lone2 (5000) unchecked.
  Action("mnuKeepNewest")->trigger();
  EXPECT_FALSE(checkedOf(backup));
  EXPECT_TRUE(checkedOf(photos) && checkedOf(other) && checkedOf(lone1));
  EXPECT_FALSE(checkedOf(lone2));

  // Keep Oldest leaves photos (1000) and lone1 (1000 against 5000) unchecked.
  Action("mnuKeepOldest")->trigger();
  EXPECT_FALSE(checkedOf(photos));
  EXPECT_TRUE(checkedOf(backup) && checkedOf(other));
  EXPECT_FALSE(checkedOf(lone1));

  // files/Photos/photo.jpg is the shortest path in its group.
  Action("mnuKeepShortestPath")->trigger();
  EXPECT_FALSE(checkedOf(photos));
  EXPECT_TRUE(checkedOf(backup) && checkedOf(other));

  // Files in Folder: the group without a file there is left unchecked.
  dialogs.folderAnswers.push_back(tree.path("files/Photos"));
  Action("mnuKeepInFolder")->trigger();
  // PhotosOld does not count as inside Photos, so only the file in Photos is kept.
  EXPECT_FALSE(checkedOf(photos));
  EXPECT_TRUE(checkedOf(backup) && checkedOf(other));
  EXPECT_FALSE(checkedOf(lone1) || checkedOf(lone2));
  EXPECT_EQ(dialogs.folderTitles.size(), 1u);

  // Cancelling the folder dialog changes nothing.
  const std::vector<bool> before = Checks();
  // No folder answer is queued, so the dialog counts as cancelled.
  Action("mnuKeepInFolder")->trigger();
  EXPECT_EQ(Checks(), before);
}

TEST_F(Step3PanelTest, SizesAndPathsCanBeRead) {
  // Two 25 MiB copies with a long name and deep folders, in a panel sized like the window, to
  // check the grid's widths, elision and tooltips.
  const std::string name(60, 'n');
  const std::string deep = "files/" + std::string(70, 'd') + "/" + std::string(70, 'e') + "/";
  const std::string big = tree.writeFilled(deep + name + ".bin", 25 * 1024 * 1024, 'A');
  tree.writeFilled("files/copy/" + name + ".bin", 25 * 1024 * 1024, 'A');
  Scan();
  panel->resize(849, 441);
  panel->SetPathColumnWidth(300);
  panel->FixDuplicates();
  QTableView* grid = Grid();
  const int row = RowOf(big);
  ASSERT_GE(row, 0);

  // The size shows whole, right-aligned, with the exact bytes in the tooltip.
  const QModelIndex size = Cell(row, ResultColumn::Size);
  const QString sizeText = size.data().toString();
  // 25 * 1024 * 1024 = 26214400 bytes shows as 25.0 MB, and the column is wide enough for the
  // widest small size, 1023 bytes.
  EXPECT_EQ(sizeText, "25.0 MB");
  EXPECT_GE(grid->columnWidth(static_cast<int>(ResultColumn::Size)),
            grid->fontMetrics().horizontalAdvance("1023 bytes"));
  EXPECT_TRUE(size.data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
  const QString tip = Cell(row, ResultColumn::Path).data(Qt::ToolTipRole).toString();
  EXPECT_TRUE(tip.contains(QString::fromStdString(big)));
  // The tooltip gives the exact byte count in the locale's digit grouping.
  EXPECT_TRUE(tip.contains(QLocale().toString(26214400LL) + " bytes"));
  EXPECT_EQ(grid->textElideMode(), Qt::ElideMiddle);
  // A folder is cut at its start: its end is where copies' folders differ.
  const int path = static_cast<int>(ResultColumn::Path);
  auto* pathCells = dynamic_cast<results::ElidingDelegate*>(grid->itemDelegateForColumn(path));
  ASSERT_NE(pathCells, nullptr);
  EXPECT_EQ(pathCells->elideMode(), Qt::ElideLeft);

  // Widening File Name narrows Path by as much; the hidden columns are not
  // the view's at all.
  const int fileName = static_cast<int>(ResultColumn::FileName);
  const int pathBefore = grid->columnWidth(path);
  EXPECT_EQ(grid->horizontalHeader()->sectionResizeMode(fileName), QHeaderView::Interactive);
  EXPECT_EQ(grid->horizontalHeader()->sectionResizeMode(path), QHeaderView::Interactive);
  grid->horizontalHeader()->resizeSection(fileName, grid->columnWidth(fileName) + 40);
  EXPECT_EQ(grid->columnWidth(path), pathBefore - 40);
  // Only five columns exist in the model.
  EXPECT_EQ(Model()->columnCount(), 5);
  // The width lives on through the next scan.
  panel->ClearForNewScan();
  // Rebuilding from the same scan keeps the widths the user set.
  panel->FixDuplicates();
  EXPECT_EQ(grid->columnWidth(path), pathBefore - 40);
  EXPECT_FALSE(grid->horizontalScrollBar()->isVisible() && grid->horizontalScrollBar()->maximum() > 0);

  // Widened far, File Name leaves Path about twenty characters, and the grid
  // scrolls sideways instead of crushing it.
  const int readable = 20 * grid->fontMetrics().averageCharWidth();
  grid->horizontalHeader()->resizeSection(fileName, grid->viewport()->width());
  EXPECT_GE(grid->columnWidth(path), readable);
  // Processing events lets the scroll bar catch up with the new widths.
  QCoreApplication::processEvents();
  EXPECT_GT(grid->horizontalScrollBar()->maximum(), 0);

  // The user can widen Path itself, and the window's resizing leaves that be.
  grid->horizontalHeader()->resizeSection(path, 700);
  // Once Path has been set by hand, the window's width request leaves it at 700.
  panel->SetPathColumnWidth(250);
  EXPECT_EQ(grid->columnWidth(path), 700);
}

TEST_F(Step3PanelTest, ClearingEveryRowEmptiesThePreview) {
  // Deleting the only copy and clearing the list leaves no row, and the preview must not keep the
  // deleted file's details.
  tree.writeFilled("files/a/one.txt", 10, 'A');
  const std::string copy = tree.writeFilled("files/b/one.txt", 10, 'A');
  Scan();
  panel->FixDuplicates();
  Focus(RowOf(copy));
  auto* fileLine = panel->findChild<QPlainTextEdit*>("lblFile");
  EXPECT_FALSE(fileLine->toPlainText().isEmpty());

  dialogs.deleteAnswers = {actions::DeleteMethod::Permanent};
  dialogs.yesNoAnswers = {true};
  Action("mnuDeleteSelectedFiles")->trigger();
  Action("mnuClearResolved")->trigger();
  ASSERT_TRUE(panel->Rows().empty());
  EXPECT_TRUE(fileLine->toPlainText().isEmpty());
  EXPECT_TRUE(Line("lblModified").isEmpty());
}

TEST_F(Step3PanelTest, TrashThenUndoBringsEveryFileBackAsAnUnresolvedRow) {
  // Three copies. c gets mode 0640 and is stat'ed before the scan, so the test can check that Undo
  // brings back its mode and modification time to the nanosecond.
  testing::TempTree homeTree;
  ScopedEnv data("XDG_DATA_HOME", homeTree.path("share"));
  const std::string a = tree.write("files/a/x.txt", "same");
  const std::string b = tree.write("files/b/x.txt", "same");
  const std::string c = tree.write("files/c/x.txt", "same");
  ::chmod(c.c_str(), 0640);
  struct stat before {};
  ASSERT_EQ(::stat(c.c_str(), &before), 0);
  Scan();
  panel->FixDuplicates();
  ASSERT_EQ(Checks(), (std::vector<bool>{false, true, true}));

  // The message after the batch offers Undo; the menu's entry does the same.
  dialogs.deleteAnswers = {actions::DeleteMethod::Recycle};
  // The Undo offer in the success message is declined this time.
  dialogs.undoAnswers = {false};
  Action("mnuDeleteSelectedFiles")->trigger();
  EXPECT_EQ(dialogs.undoOffers, std::vector<std::string>{"File successfully deleted!"});
  EXPECT_FALSE(std::filesystem::exists(b));
  EXPECT_FALSE(std::filesystem::exists(c));

  Action("mnuUndoLastRemoval")->trigger();
  EXPECT_EQ(dialogs.informations.back(), "2 files were restored.");
  EXPECT_EQ(testing::readFile(b), "same");
  EXPECT_EQ(testing::readFile(c), "same");
  struct stat after {};
  ASSERT_EQ(::stat(c.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  // The restored rows are unresolved again, and so is the original, which was never touched.
  for (std::size_t row = 0; row < 3; ++row) EXPECT_FALSE(panel->Rows().at(row).managed) << row;

  // The restored rows act again: the trash takes them once more, then the
  // Undo button in the message brings them back at once.
  dialogs.deleteAnswers = {actions::DeleteMethod::Recycle};
  // This time the offer is accepted, so both files are back at once.
  dialogs.undoAnswers = {true};
  Action("mnuDeleteSelectedFiles")->trigger();
  EXPECT_EQ(testing::readFile(b), "same");
  EXPECT_EQ(testing::readFile(c), "same");
  EXPECT_EQ(dialogs.informations.back(), "2 files were restored.");

  // Nothing is left to take back.
  Action("mnuUndoLastRemoval")->trigger();
  // Each removal is undone once, so a second Undo finds nothing.
  EXPECT_EQ(dialogs.informations.back(), "There is no removal to undo.");
  (void)a;
}

TEST_F(Step3PanelTest, ARunTheJournalCouldNotRecordIsNotOfferedForUndo) {
  std::filesystem::create_directory(data.path("actions.log"));  // a folder can't be a journal
  tree.write("files/a/x.txt", "same");
  const std::string b = tree.write("files/b/x.txt", "same");
  Scan();
  panel->FixDuplicates();

  dialogs.deleteAnswers = {actions::DeleteMethod::Recycle};
  // The delete still succeeds, but a run with no journal record gets the plain message and no Undo
  // offer.
  Action("mnuDeleteSelectedFiles")->trigger();
  EXPECT_FALSE(std::filesystem::exists(b)) << "the file is still handled";
  EXPECT_TRUE(dialogs.undoOffers.empty());
  ASSERT_FALSE(dialogs.informations.empty());
  EXPECT_EQ(dialogs.informations.back(), "File successfully deleted!");
}

}  // namespace
}  // namespace veltrix::app
