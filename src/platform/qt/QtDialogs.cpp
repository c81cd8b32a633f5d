/*
 * Qt message boxes and file dialogs behind the Dialogs interface. Program text arrives as UTF-8
 * through Text, and paths go back as file-system bytes through Bytes. Each box runs modally with
 * exec() over owner_, or as a top-level window when owner_ is null.
 */
#include "platform/qt/QtDialogs.h"

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QString>

#include "platform/qt/QtText.h"

namespace veltrix::platform {
namespace {

const QString kTitle = QStringLiteral("Veltrix");

QString Text(std::string_view text) { return ToQString(text); }

// QFile::encodeName turns the dialog's text back into the bytes the file system uses for the path.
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

// The Warning icon shows, and both Enter and Escape answer No, so only an explicit Yes returns
// true.
bool QtDialogs::AskYesNoDefaultNo(std::string_view question) {
  QMessageBox box(QMessageBox::Warning, kTitle, Text(question), QMessageBox::Yes | QMessageBox::No,
                  owner_);
  box.setDefaultButton(QMessageBox::No);
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

std::string QtDialogs::BrowseForFolder(std::string_view title) {
  const QString folder = QFileDialog::getExistingDirectory(owner_, Text(title));
  // An empty result means the dialog was cancelled, and callers get an empty string.
  return folder.isEmpty() ? std::string() : Bytes(folder);
}

std::string QtDialogs::AskSaveFileName(std::string_view title, std::string_view filter) {
  const QString file = QFileDialog::getSaveFileName(owner_, Text(title), QString(), Text(filter));
  return file.isEmpty() ? std::string() : Bytes(file);
}

}  // namespace veltrix::platform
