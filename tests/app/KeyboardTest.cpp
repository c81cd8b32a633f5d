// The window driven by the keyboard alone, and what a screen reader is told.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <map>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QTableView>
#include <QTest>

#include "WindowTestSupport.h"
#include "actions/qt/FileActionDialogs.h"
#include "platform/qt/QtDialogs.h"
#include "results/ResultRow.h"
#include "settings/qt/SettingsDialog.h"

namespace veltrix::testing {
namespace {

using KeyboardTest = WindowTest;

/// Moves through an open menu with the arrow keys to `name` and presses Enter.
void ChooseWithKeys(QMenu& menu, const char* name) {
  // The loop checks the active action before pressing Down, so an entry that is already
  // highlighted is taken at once. The 40-step cap ends a walk that never reaches `name`.
  for (int step = 0; step < 40; ++step) {
    if (menu.activeAction() != nullptr && menu.activeAction()->objectName() == QLatin1String(name)) {
      QTest::keyClick(&menu, Qt::Key_Return);
      return;
    }
    QTest::keyClick(&menu, Qt::Key_Down);
  }
  ADD_FAILURE() << name << " not reached";
}

TEST_F(KeyboardTest, EveryPictureButtonTakesFocusAndIsAnnouncedAsANamedButton) {
  Window().show();
  int buttons = 0;
  for (auto* label : Window().findChildren<window::ClickableLabel*>()) {
    // Pictures that cannot take focus are left out of the count and are not checked for a role or
    // name.
    if (label->focusPolicy() == Qt::NoFocus) continue;
    SCOPED_TRACE(label->objectName().toStdString());
    ++buttons;
    QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(label);
    ASSERT_NE(shown, nullptr);
    // The sub-folder switch is a check box; every other picture a button.
    const bool isSwitch = label->objectName() == QLatin1String("imgCheckSubFolders");
    EXPECT_EQ(shown->role(), isSwitch ? QAccessible::CheckBox : QAccessible::Button);
    EXPECT_FALSE(shown->text(QAccessible::Name).isEmpty());
  }
  // At least 20 focusable pictures must be found, so an empty or mostly unfocusable window does
  // not pass without checking anything.
  EXPECT_GE(buttons, 20);
}

TEST_F(KeyboardTest, AddScanFixSelectAndDeleteWithoutTheMouse) {
  WriteSettings("[Include]\nIncludeFormat=0\n");
  files.write("photos/a.txt", "same");
  files.write("photos/b.txt", "same");
  Window().show();
  QApplication::setActiveWindow(&Window());

  // Enter in the path box adds the folder.
  auto* path = Find<QLineEdit>("txtFolderPatch");
  path->setFocus();
  // The text is selected first so the typed path replaces whatever the box held.
  path->selectAll();
  QTest::keyClicks(path, QString::fromStdString(files.path("photos")));
  QTest::keyClick(path, Qt::Key_Return);
  // Enter in the path box adds exactly this one folder to the search list.
  ASSERT_EQ(Find<QListWidget>("lstFolders")->count(), 1);

  // Space on Scan, Enter on Fix.
  QTest::keyClick(Find("imgScan"), Qt::Key_Space);
  EXPECT_EQ(TextOf("lblStep2Message"), "Scan completed. Click on Step 3 to fix the duplicates.");
  QTest::keyClick(Find("imgFix"), Qt::Key_Return);
  auto* grid = Find<QTableView>("rptDuplicate");
  ASSERT_EQ(grid->model()->rowCount(), 2);
  EXPECT_TRUE(Find("picStep3")->isVisible());

  // Ctrl+1 and Ctrl+3 switch the steps.
  QTest::keyClick(&Window(), Qt::Key_1, Qt::ControlModifier);
  EXPECT_TRUE(Find("picStep1")->isVisible());
  QTest::keyClick(&Window(), Qt::Key_3, Qt::ControlModifier);
  EXPECT_TRUE(Find("picStep3")->isVisible());

  // The Manage button opens its menu under itself; the keys choose.
  auto* manage = Find("imgManage");
  auto* menu = Find<QMenu>("mnuManage");
  QTest::keyClick(manage, Qt::Key_Return);
  ASSERT_TRUE(menu->isVisible());
  // The menu's top edge equals the global y of the Manage button's bottom edge, so the menu opens
  // directly under the button.
  EXPECT_EQ(menu->pos().y(), manage->mapToGlobal(QPoint(0, manage->height())).y());
  ChooseWithKeys(*menu, "mnuSelectAllDuplicates");
  EXPECT_FALSE(menu->isVisible());
  // Select All Duplicates checks row 1, the second file of the group. Row 0 is left as the kept
  // copy.
  EXPECT_TRUE(grid->model()->index(1, 0).data(Qt::CheckStateRole) == Qt::Checked);

  // Answers are queued before the command runs: the delete dialog picks Permanent, then the yes/no
  // confirmation answers Yes.
  dialogs.deleteAnswers.push_back(actions::DeleteMethod::Permanent);
  dialogs.yesNoAnswers.push_back(true);
  QTest::keyClick(manage, Qt::Key_Space);
  ChooseWithKeys(*menu, "mnuDeleteSelectedFiles");
  // Only the checked b.txt is removed, and a.txt, the unchecked copy, stays on disk.
  EXPECT_FALSE(std::filesystem::exists(files.path("photos/b.txt")));
  EXPECT_TRUE(std::filesystem::exists(files.path("photos/a.txt")));
}

/// Presses Tab from the focused control until focus comes back to where it
/// started, and returns the object names in the order visited.
QStringList WalkTabOrder(QWidget& window, int limit = 60) {
  QStringList visited;
  QWidget* start = QApplication::focusWidget();
  // With nothing focused there is no starting point, so an empty list comes back without reporting
  // a failure.
  if (start == nullptr) return visited;
  for (int step = 0; step < limit; ++step) {
    QWidget* now = QApplication::focusWidget();
    visited << now->objectName();
    QTest::keyClick(now, Qt::Key_Tab);
    // The walk stops as soon as focus returns to the start. The start therefore appears once,
    // first, in the returned list.
    if (QApplication::focusWidget() == start) return visited;
    // If focus leaves the window, the walk breaks off and reports that Tab never came back.
    if (!window.isAncestorOf(QApplication::focusWidget())) break;
  }
  ADD_FAILURE() << "Tab never came back: " << visited.join(' ').toStdString();
  return visited;
}

/// What assistive technology is told about a control.
struct Announced {
  QAccessible::Role role;
  QString name;
};
Announced AnnouncedOf(QWidget* control) {
  QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(control);
  // A control with no accessible interface reports NoRole and an empty name, so the name checks
  // fail instead of crashing.
  if (shown == nullptr) return {QAccessible::NoRole, {}};
  return {shown->role(), shown->text(QAccessible::Name)};
}

TEST_F(KeyboardTest, TabVisitsEveryControlOfEachStepAndEachIsNamedWithItsRole) {
  files.write("a/x.txt", "same");
  files.write("b/x.txt", "same");
  Window().show();
  QApplication::setActiveWindow(&Window());
  Find("imgStep1")->setFocus();

  const QStringList step1 = WalkTabOrder(Window());
  // Every one of these Step 1 controls must be reached by Tab. The order among them is not
  // checked.
  for (const char* control : {"imgStep1", "imgStep2", "imgStep3", "imgMenu", "imgSelectFolder",
                              "txtFolderPatch", "picAddFolderSmall", "picRemoveFolderSmall",
                              "lstFolders", "cmdAddFolder", "lstFoldersEx", "cmdAddFolderEx",
                              "imgCheckSubFolders", "imgFormatInclude", "imgScan"}) {
    EXPECT_TRUE(step1.contains(QLatin1String(control))) << control << " in " << step1.join(' ').toStdString();
  }
  // Named controls with the roles a screen reader expects.
  const std::map<QString, QAccessible::Role> roles{
      {"txtFolderPatch", QAccessible::EditableText}, {"lstFolders", QAccessible::List},
      {"lstFoldersEx", QAccessible::List},           {"imgCheckSubFolders", QAccessible::CheckBox},
      {"imgScan", QAccessible::Button},              {"imgMenu", QAccessible::Button}};
  for (const QString& name : step1) {
    SCOPED_TRACE(name.toStdString());
    // Each stop's name is looked up again by object name. A stop with an empty object name
    // therefore finds no widget and fails the name check.
    const Announced told = AnnouncedOf(Window().findChild<QWidget*>(name));
    EXPECT_FALSE(told.name.isEmpty());
    // Controls not listed in `roles` are only checked for a non-empty name.
    if (const auto expected = roles.find(name); expected != roles.end()) {
      EXPECT_EQ(told.role, expected->second);
    }
  }
  EXPECT_EQ(AnnouncedOf(Find("txtFolderPatch")).name, "Folder path");
  EXPECT_EQ(AnnouncedOf(Find("lstFolders")).name, "Search Folders");
  EXPECT_EQ(AnnouncedOf(Find("lstFoldersEx")).name, "Exclude Folders");
  // The switch tells its state as a check box does.
  QAccessibleInterface* toggle = QAccessible::queryAccessibleInterface(Find("imgCheckSubFolders"));
  EXPECT_TRUE(toggle->state().checkable);
  EXPECT_FALSE(toggle->state().checked);
  // Space on the focused switch toggles it, and the accessible state follows at once from
  // unchecked to checked.
  QTest::keyClick(Find("imgCheckSubFolders"), Qt::Key_Space);
  EXPECT_TRUE(toggle->state().checked);

  // Step 3 with a list: the grid is one stop, then Manage.
  AddTypedFolder(files.folder());
  ClickWidget(Find("imgScan"));
  QTest::keyClick(Find("imgFix"), Qt::Key_Return);
  auto* grid = Find<QTableView>("rptDuplicate");
  // Two equal files under a/ and b/ make one group of two rows.
  ASSERT_EQ(grid->model()->rowCount(), 2);
  grid->setFocus();
  const QStringList step3 = WalkTabOrder(Window());
  ASSERT_GE(step3.size(), 2);
  // From the grid, one Tab goes straight to Manage, and the grid is visited only once. Tab
  // therefore leaves the grid instead of moving between its cells.
  EXPECT_EQ(step3[0], "rptDuplicate");
  EXPECT_EQ(step3[1], "imgManage");
  EXPECT_EQ(step3.count("rptDuplicate"), 1);
  for (const QString& name : step3) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_FALSE(AnnouncedOf(Window().findChild<QWidget*>(name)).name.isEmpty());
  }
  const Announced table = AnnouncedOf(grid);
  EXPECT_EQ(table.role, QAccessible::Table);
  EXPECT_EQ(table.name, "Duplicate files");
  // The hidden columns (SizeByte, Full Path, Managed) are not exposed.
  QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(grid);
  ASSERT_NE(shown->tableInterface(), nullptr);
  // Five columns are exposed to assistive technology out of those the model holds.
  EXPECT_EQ(shown->tableInterface()->columnCount(), 5);
}

TEST_F(KeyboardTest, ThePathBoxSelectsItsTextWhenItTakesFocusSoTypingReplacesIt) {
  Window().show();
  QApplication::setActiveWindow(&Window());
  auto* path = Find<QLineEdit>("txtFolderPatch");
  // The same selection must happen whether focus arrives by a mouse click or by Tab from the
  // folder picture.
  for (const bool byMouse : {true, false}) {
    SCOPED_TRACE(byMouse ? "clicked" : "tabbed into");
    path->setText(" Or Enter Folder Path here");
    Find("imgSelectFolder")->setFocus();
    if (byMouse) {
      QTest::mouseClick(path, Qt::LeftButton, {}, QPoint(20, path->height() / 2));
    } else {
      QTest::keyClick(Find("imgSelectFolder"), Qt::Key_Tab);
    }
    ASSERT_TRUE(path->hasFocus());
    // The whole placeholder is selected on focus, including its leading space.
    EXPECT_EQ(path->selectedText(), " Or Enter Folder Path here");
    QTest::keyClicks(path, files.folder().c_str());
    EXPECT_EQ(path->text().toStdString(), files.folder());
    // After typing, the box holds only the typed folder and no selection is left.
    EXPECT_FALSE(path->hasSelectedText());
  }
  QTest::keyClick(path, Qt::Key_Return);
  // gtest builds the streamed message only when the check fails, so `front()` is reached only when
  // the list is non-empty.
  EXPECT_TRUE(dialogs.informations.empty()) << dialogs.informations.front();
  EXPECT_EQ(Find<QListWidget>("lstFolders")->count(), 1);
}

TEST_F(KeyboardTest, ADisabledTabIgnoresItsKey) {
  Window().show();
  // A disabled Step 2 tab must also ignore its Ctrl+2 shortcut, leaving Step 1 in view.
  Find("imgStep2")->setEnabled(false);
  QTest::keyClick(&Window(), Qt::Key_2, Qt::ControlModifier);
  EXPECT_TRUE(Find("picStep1")->isVisible());
}

struct EscapeCase {
  const char* dialog;
  std::function<bool()> run;  // true when the dialog answered Yes / OK
};

TEST(EscapeAnswersNo, InTheProgramsOwnDialogs) {
  EnsureQApplication();
  platform::ScriptedDialogs inner;
  // Each run turns the dialog's optional result into a bool, so an empty result, meaning no choice
  // was made, reads as false.
  const std::vector<EscapeCase> cases{
      {"frmDelete", [] { return actions::RunDeleteDialog(nullptr).has_value(); }},
      {"frmRename",
       [&inner] {
         return actions::RunRenameDialog(nullptr, "name.txt", nullptr, inner).has_value();
       }},
  };
  for (const EscapeCase& c : cases) {
    SCOPED_TRACE(c.dialog);
    // The watcher is armed for the dialog's object name before `run` blocks in the modal dialog.
    WhenModalOpens(QString::fromLatin1(c.dialog),
                   [](QWidget& shown) { QTest::keyClick(&shown, Qt::Key_Escape); });
    EXPECT_FALSE(c.run());
  }
  // The message boxes: Escape is No.
  platform::QtDialogs boxes(nullptr);
  // This uses the same 5 ms polling as the message-box helpers. It presses Escape on the first
  // modal QMessageBox and removes itself before doing so.
  auto* poll = new QTimer(QCoreApplication::instance());
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, poll, [poll] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      poll->stop();
      poll->deleteLater();
      QTest::keyClick(box, Qt::Key_Escape);
    }
  });
  poll->start();
  // Escape on the yes/no box must answer No.
  EXPECT_FALSE(boxes.AskYesNo("Do you want to stop the search?"));
}

TEST(EnterAnswersYes, ThePictureButtonWithFocus) {
  EnsureQApplication();
  WhenModalOpens(QStringLiteral("frmDelete"), [](QWidget& shown) {
    auto* yes = shown.findChild<QWidget*>(QStringLiteral("imgYes"));
    // Focus is put on the Yes picture first, because Enter is expected to act on the picture that
    // holds focus.
    yes->setFocus();
    QTest::keyClick(yes, Qt::Key_Return);
  });
  // Yes in the delete dialog means the Recycle method.
  EXPECT_EQ(actions::RunDeleteDialog(nullptr), actions::DeleteMethod::Recycle);
}

}  // namespace
}  // namespace veltrix::testing
