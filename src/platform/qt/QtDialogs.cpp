#include "platform/qt/QtDialogs.h"

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QString>

#include "actions/qt/FileActionDialogs.h"
#include "platform/qt/QtText.h"

namespace veltrix::platform {
namespace {

const QString kTitle = QStringLiteral("Veltrix");

QString Text(std::string_view text) { return ToQString(text); }

std::string Bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

void QtDialogs::ShowInformation(std::string_view text) {
  QMessageBox box(QMessageBox::Information, kTitle, Text(text), QMessageBox::Ok, owner_);
  box.exec();
}

void QtDialogs::ShowMessage(std::string_view text) {
  QMessageBox box(QMessageBox::NoIcon, kTitle, Text(text), QMessageBox::Ok, owner_);
  box.exec();
}

bool QtDialogs::AskYesNo(std::string_view question) {
  QMessageBox box(QMessageBox::NoIcon, kTitle, Text(question),
                  QMessageBox::Yes | QMessageBox::No, owner_);
  return box.exec() == QMessageBox::Yes;
}

bool QtDialogs::AskYesNoDefaultNo(std::string_view question) {
  QMessageBox box(QMessageBox::Warning, kTitle, Text(question), QMessageBox::Yes | QMessageBox::No,
                  owner_);
  box.setDefaultButton(QMessageBox::No);
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

LastCopyAnswer QtDialogs::AskKeepOneOfEach(std::string_view question) {
  QMessageBox box(QMessageBox::Warning, kTitle, Text(question), QMessageBox::NoButton, owner_);
  QPushButton* keep = box.addButton(QStringLiteral("Keep One of Each"), QMessageBox::AcceptRole);
  QPushButton* removeAll = box.addButton(QStringLiteral("Remove All"), QMessageBox::DestructiveRole);
  QPushButton* cancel = box.addButton(QMessageBox::Cancel);
  box.setDefaultButton(keep);
  box.setEscapeButton(cancel);
  box.exec();
  if (box.clickedButton() == keep) return LastCopyAnswer::KeepOneOfEach;
  if (box.clickedButton() == removeAll) return LastCopyAnswer::RemoveAll;
  return LastCopyAnswer::Cancel;
}

bool QtDialogs::ShowInformationOfferingUndo(std::string_view text) {
  QMessageBox box(QMessageBox::Information, kTitle, Text(text), QMessageBox::Ok, owner_);
  QPushButton* undo = box.addButton(QStringLiteral("Undo"), QMessageBox::ActionRole);
  box.setDefaultButton(QMessageBox::Ok);
  box.exec();
  return box.clickedButton() == undo;
}

std::string QtDialogs::BrowseForFolder(std::string_view title) {
  const QString folder = QFileDialog::getExistingDirectory(owner_, Text(title));
  return folder.isEmpty() ? std::string() : Bytes(folder);
}

std::string QtDialogs::AskSaveFileName(std::string_view title, std::string_view filter) {
  const QString file = QFileDialog::getSaveFileName(owner_, Text(title), QString(), Text(filter));
  return file.isEmpty() ? std::string() : Bytes(file);
}

std::optional<DeleteMethod> QtDialogs::AskDeleteMethod() {
  return actions::RunDeleteDialog(owner_);
}

std::optional<std::string> QtDialogs::AskNewFileName(std::string_view currentName,
                                                     const NewNameValidator& validate) {
  return actions::RunRenameDialog(owner_, currentName, validate, *this);
}

}  // namespace veltrix::platform
