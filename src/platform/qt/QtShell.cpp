#include "platform/qt/QtShell.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QUrl>

#include "paths/PathHelpers.h"
#include "platform/Dialogs.h"

namespace veltrix::platform {

std::string OpenFailureMessage(const std::string& shownTarget) {
  return "Could not open:\n" + shownTarget +
         "\n\nNo program to open it was found. Install a file manager or a web browser, or open "
         "it yourself.";
}

bool QtShell::RunOpener(const std::string& target, const std::string& shownTarget) {
  // Held by the application until its end is seen, so none is left behind at
  // exit and a caller can tell when every opener has been answered.
  auto* process = new QProcess(QCoreApplication::instance());
  process->setProgram(QStringLiteral("xdg-open"));
  process->setArguments({QFile::decodeName(QByteArray::fromStdString(target))});
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  Dialogs* failures = failures_;
  const auto report = [failures, shownTarget] {
    if (failures != nullptr) failures->ShowInformation(OpenFailureMessage(shownTarget));
  };
  // The opener may keep running while the program it starts runs, so its
  // end is awaited without blocking the window.
  QObject::connect(process, &QProcess::finished, process,
                   [process, report](int exitCode, QProcess::ExitStatus status) {
                     process->deleteLater();
                     if (status != QProcess::NormalExit || exitCode != 0) report();
                   });
  process->start(QIODevice::NotOpen);
  if (!process->waitForStarted()) {
    delete process;
    report();
    return false;
  }
  return true;
}

bool QtShell::OpenFolder(const std::string& folder) {
  if (folder.empty()) return false;
  return RunOpener(folder, paths::DisplayPath(folder));
}

bool QtShell::OpenUrl(const std::string& url) {
  const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
  // Web pages, and the user guide that ships as a local page.
  const bool isPageAddress = address.scheme() == QLatin1String("https") ||
                             address.scheme() == QLatin1String("http") ||
                             address.scheme() == QLatin1String("file");
  if (!address.isValid() || !isPageAddress) return false;
  return RunOpener(address.toString(QUrl::FullyEncoded).toStdString(), url);
}

}  // namespace veltrix::platform
