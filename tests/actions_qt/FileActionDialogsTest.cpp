/*
 * Drives the Qt delete and rename dialogs through WhenModalOpens, whose callback inspects and
 * clicks widgets by object name while the modal is shown, before RunDeleteDialog or
 * RunRenameDialog returns. The delete dialog returns Permanent or Recycle according to the option
 * picked, opens on Recycle with Yes focused each time, and returns nullopt for No or Escape. The
 * rename dialog prefills the name, limits its length and drops refused characters as they are
 * typed. While the validator returns a message, the dialog stays open and shows that message.
 */
#include "actions/qt/FileActionDialogs.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <optional>
#include <string>

#include "support/ScriptedDialogs.h"
#include "support/QtApplication.h"
#include "window/qt/PictureStore.h"

namespace veltrix::actions {
namespace {

// The label's pixmap and the stored picture are both converted to QImage so the comparison is by
// pixel content.
bool Shows(QWidget* dialog, const char* label, const char* picture) {
  return dialog->findChild<QLabel*>(label)->pixmap().toImage() == window::Picture(picture).toImage();
}

// A missing name fails the test instead of dereferencing null; the ASSERT returns only from this
// helper, not from the test.
void Click(QWidget* dialog, const char* name) {
  QWidget* target = dialog->findChild<QWidget*>(name);
  ASSERT_NE(target, nullptr) << name;
  QTest::mouseClick(target, Qt::LeftButton);
}

TEST(DeleteDialogTest, OpensOnRecycleEvenAfterPermanentWasChosen) {
  testing::EnsureQApplication();
  bool checked = false;
  testing::WhenModalOpens("frmDelete", [&](QWidget& shown) {
    QWidget* dialog = &shown;
    EXPECT_EQ(dialog->windowTitle(), "Delete Duplicate Files");
    EXPECT_EQ(dialog->findChild<QLabel*>("lblAreyousure")->text(),
              "Are you sure you want to delete the selected files?");
    EXPECT_EQ(dialog->findChild<QWidget*>("imgDelete")->toolTip(), "Delete Files Permanently");
    // The desktop's service is the Trash: every text that named it says so.
    for (const char* name : {"imgRecycle", "imgRecycleBin"}) {
      EXPECT_EQ(dialog->findChild<QWidget*>(name)->toolTip(), "Move to Trash") << name;
    }
    EXPECT_EQ(dialog->findChild<QLabel*>("lblRecycle")->text(), "Move to Trash");
    // Clicking imgDelete moves the selection marker: imgDeletePermanently shows the selected
    // picture and imgRecycleBin the empty one.
    Click(dialog, "imgDelete");
    EXPECT_TRUE(Shows(dialog, "imgDeletePermanently", "imgOptionSelected"));
    EXPECT_TRUE(Shows(dialog, "imgRecycleBin", "imgOptionEmpty"));
    Click(dialog, "imgYes");
  });
  // The dialog has no parent here, and the result follows the option picked before Yes.
  EXPECT_EQ(RunDeleteDialog(nullptr), actions::DeleteMethod::Permanent);

  // The second opening follows a Permanent choice, yet Recycle is selected again, so an earlier
  // choice does not carry over.
  testing::WhenModalOpens("frmDelete", [&](QWidget& shown) {
    QWidget* dialog = &shown;
    checked = true;
    EXPECT_TRUE(Shows(dialog, "imgRecycleBin", "imgOptionSelected"));
    EXPECT_TRUE(Shows(dialog, "imgDeletePermanently", "imgOptionEmpty"));
    // Pointer-over pictures, and the background restoring them.
    QWidget* yes = dialog->findChild<QWidget*>("imgYes");
    QTest::mouseMove(yes);
    // A move over imgYes must switch it to its hover picture, and a move over the dialog's own
    // background at (2,2) must switch it back.
    QMouseEvent over(QEvent::MouseMove, QPointF(5, 5), yes->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(yes, &over);
    EXPECT_TRUE(Shows(dialog, "imgYes", "imgYesClick"));
    QMouseEvent away(QEvent::MouseMove, QPointF(2, 2), dialog->mapToGlobal(QPointF(2, 2)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(dialog, &away);
    EXPECT_TRUE(Shows(dialog, "imgYes", "imgYesNormal"));
    Click(dialog, "imgYes");
  });
  EXPECT_EQ(RunDeleteDialog(nullptr), actions::DeleteMethod::Recycle);
  // This shows the second callback actually ran, so its expectations were not silently skipped.
  EXPECT_TRUE(checked);

  // No closes the dialog without a method.
  testing::WhenModalOpens("frmDelete", [&](QWidget& dialog) { Click(&dialog, "imgNo"); });
  EXPECT_EQ(RunDeleteDialog(nullptr), std::nullopt);
}

TEST(DeleteDialogTest, OpensOnYesSoEnterMovesToTheTrashAndEscapeKeeps) {
  testing::EnsureQApplication();
  testing::WhenModalOpens("frmDelete", [](QWidget& dialog) {
    // Yes holds the focus on opening, so Return accepts the default, Recycle, rather than
    // permanent deletion.
    EXPECT_EQ(dialog.focusWidget(), dialog.findChild<QWidget*>("imgYes"));
    QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
  });
  EXPECT_EQ(RunDeleteDialog(nullptr), actions::DeleteMethod::Recycle);

  testing::WhenModalOpens("frmDelete", [](QWidget& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
  EXPECT_EQ(RunDeleteDialog(nullptr), std::nullopt);
}

TEST(RenameDialogTest, SwallowsTypedRefusedCharactersAndRefusesTheUnchangedName) {
  testing::EnsureQApplication();
  platform::ScriptedDialogs dialogs;
  // The validator returns a message to refuse a name, or nullopt to accept it; here only the
  // prefilled "photo" is refused.
  const actions::NewNameValidator refuseUnchanged = [](const std::string& typed) -> std::optional<std::string> {
    if (typed == "photo") return std::string("Please enter a new file name!");
    return std::nullopt;
  };
  bool stayedOpen = false;
  testing::WhenModalOpens("frmRename", [&](QWidget& shown) {
    QWidget* dialog = &shown;
    EXPECT_EQ(dialog->windowTitle(), "Rename Selected File");
    auto* edit = dialog->findChild<QLineEdit*>("txtFilename");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "photo");
    EXPECT_EQ(edit->maxLength(), 150);
    // Yes with the unchanged name shows the validator's message through dialogs and leaves the
    // dialog visible.
    Click(dialog, "imgYes");
    stayedOpen = dialog->isVisible();

    edit->clear();
    // The backslash, colon and bar are swallowed as the keys arrive; the "n" after the backslash
    // is an ordinary letter, so "newname" remains.
    QTest::keyClicks(edit, "new\\na:me|");
    EXPECT_EQ(edit->text(), "newname");
    Click(dialog, "imgYes");
  });
  EXPECT_EQ(RunRenameDialog(nullptr, "photo", refuseUnchanged, dialogs), "newname");
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(dialogs.informations, std::vector<std::string>{"Please enter a new file name!"});

  testing::WhenModalOpens("frmRename", [&](QWidget& dialog) { Click(&dialog, "imgNo"); });
  // No ends the rename dialog with nullopt.
  EXPECT_EQ(RunRenameDialog(nullptr, "photo", refuseUnchanged, dialogs), std::nullopt);
}

TEST(RenameDialogTest, AnUnchangedNameThatIsNotUtf8KeepsItsBytes) {
  testing::EnsureQApplication();
  platform::ScriptedDialogs dialogs;
  std::string seen;
  const actions::NewNameValidator record = [&](const std::string& typed) -> std::optional<std::string> {
    seen = typed;
    return std::nullopt;
  };
  testing::WhenModalOpens("frmRename", [&](QWidget& dialog) { Click(&dialog, "imgYes"); });
  // The test name states these bytes are not valid UTF-8. Accepted unchanged, the name must reach
  // the validator and come back byte for byte.
  EXPECT_EQ(RunRenameDialog(nullptr, "caf\xE9", record, dialogs), "caf\xE9");
  EXPECT_EQ(seen, "caf\xE9");
}

}  // namespace
}  // namespace veltrix::actions
