// The Step 3 commands' message boxes: what each button and key answers.

#include "actions/qt/QtActionDialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>

#include "support/QtApplication.h"
#include "support/ScriptedDialogs.h"

namespace veltrix::actions {
namespace {

/// Once a message box is the modal widget, hands it to `answer`.
void WhenBoxOpens(std::function<void(QMessageBox&)> answer) {
  // The timer is parented to the application so it outlives this call. The caller then blocks in
  // the box's own modal loop, and a 5 ms poll from inside that loop finds the box once it is the
  // active modal widget.
  auto* poll = new QTimer(QCoreApplication::instance());
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      // Stopping and scheduling deletion before `answer` runs keeps a later timeout from answering
      // the same box twice. `deleteLater` is used because the timer is still inside its own
      // timeout slot here.
      poll->stop();
      poll->deleteLater();
      answer(*box);
    }
  });
  poll->start();
}

/// A click on the box's button with `text`, or Enter / Escape when `text` is
/// "Enter" / "Escape".
std::function<void(QMessageBox&)> Press(const std::string& text) {
  return [text](QMessageBox& box) {
    // Every box these commands open must carry the program's name as its title, whatever button is
    // then pressed.
    EXPECT_EQ(box.windowTitle(), "Veltrix");
    if (text == "Enter" || text == "Escape") {
      QTest::keyClick(&box, text == "Enter" ? Qt::Key_Return : Qt::Key_Escape);
      return;
    }
    for (QAbstractButton* button : box.buttons()) {
      // Stripping '&' removes the mnemonic marker, so a button shown as "&Remove All" matches the
      // plain text "Remove All".
      if (button->text().remove('&') == QString::fromStdString(text)) {
        button->click();
        return;
      }
    }
    // Rejecting the box after reporting the missing button lets the modal call return, so the test
    // fails instead of hanging.
    ADD_FAILURE() << "no button " << text;
    box.reject();
  };
}

struct LastCopyCase {
  const char* press;
  LastCopyAnswer answer;
};

TEST(QtActionDialogs, TheLastCopiesBoxAnswersByButtonAndKey) {
  testing::EnsureQApplication();
  platform::ScriptedDialogs messages;
  QtActionDialogs dialogs(messages);
  // Enter lands on Keep One of Each, which makes it the default button. Escape gives Cancel, the
  // same answer as the Cancel button.
  const LastCopyCase cases[] = {
      {"Keep One of Each", LastCopyAnswer::KeepOneOfEach},
      {"Remove All", LastCopyAnswer::RemoveAll},
      {"Cancel", LastCopyAnswer::Cancel},
      {"Enter", LastCopyAnswer::KeepOneOfEach},
      {"Escape", LastCopyAnswer::Cancel},
  };
  for (const LastCopyCase& c : cases) {
    SCOPED_TRACE(c.press);
    // The poll is armed before the blocking call, because AskKeepOneOfEach does not return until
    // the box is answered.
    WhenBoxOpens(Press(c.press));
    EXPECT_EQ(dialogs.AskKeepOneOfEach("Every copy of 2 groups is selected."), c.answer);
  }
}

TEST(QtActionDialogs, TheUndoOfferIsTakenOnlyByItsButton) {
  testing::EnsureQApplication();
  platform::ScriptedDialogs messages;
  QtActionDialogs dialogs(messages);
  // Only the Undo button takes the offer. Both OK and Enter, which reaches the default button,
  // answer false.
  const std::pair<const char*, bool> cases[] = {{"Undo", true}, {"OK", false}, {"Enter", false}};
  for (const auto& [press, undo] : cases) {
    SCOPED_TRACE(press);
    WhenBoxOpens(Press(press));
    EXPECT_EQ(dialogs.ShowInformationOfferingUndo("2 files were moved to the Trash."), undo);
  }
  // The offer is shown as a real box, so nothing is recorded as an information in the scripted
  // dialogs.
  EXPECT_TRUE(messages.informations.empty());
}

}  // namespace
}  // namespace veltrix::actions
