/*
 * Implements ActionDialogs with Qt message boxes and the frmDelete and frmRename dialogs, each
 * shown modally over owner_, which stays null until SetOwner is called unless it was given at
 * construction.
 */
#include "actions/qt/QtActionDialogs.h"

#include <QMessageBox>
#include <QPushButton>
#include <QString>

#include "actions/qt/FileActionDialogs.h"
#include "platform/qt/QtText.h"

namespace veltrix::actions {
namespace {

const QString kTitle = QStringLiteral("Veltrix");

}  // namespace

LastCopyAnswer QtActionDialogs::AskKeepOneOfEach(std::string_view question) {
  QMessageBox box(QMessageBox::Warning, kTitle, platform::ToQString(question), QMessageBox::NoButton, owner_);
  QPushButton* keep = box.addButton(QStringLiteral("Keep One of Each"), QMessageBox::AcceptRole);
  QPushButton* removeAll = box.addButton(QStringLiteral("Remove All"), QMessageBox::DestructiveRole);
  QPushButton* cancel = box.addButton(QMessageBox::Cancel);
  // Keep One of Each answers Enter and Cancel answers Escape; any click other than the two named
  // buttons, the close box included, counts as Cancel.
  box.setDefaultButton(keep);
  box.setEscapeButton(cancel);
  box.exec();
  if (box.clickedButton() == keep) return LastCopyAnswer::KeepOneOfEach;
  if (box.clickedButton() == removeAll) return LastCopyAnswer::RemoveAll;
  return LastCopyAnswer::Cancel;
}

bool QtActionDialogs::ShowInformationOfferingUndo(std::string_view text) {
  QMessageBox box(QMessageBox::Information, kTitle, platform::ToQString(text), QMessageBox::Ok, owner_);
  QPushButton* undo = box.addButton(QStringLiteral("Undo"), QMessageBox::ActionRole);
  // Ok is the default; only a click on Undo returns true.
  box.setDefaultButton(QMessageBox::Ok);
  box.exec();
  return box.clickedButton() == undo;
}

std::optional<DeleteMethod> QtActionDialogs::AskDeleteMethod() { return RunDeleteDialog(owner_); }

std::optional<std::string> QtActionDialogs::AskNewFileName(std::string_view currentName,
                                                           const NewNameValidator& validate) {
  // messages_ carries the rename dialog's refusals.
  return RunRenameDialog(owner_, currentName, validate, messages_);
}

}  // namespace veltrix::actions
