#include "platform/qt/QtShell.h"

#include <QByteArray>
#include <QDesktopServices>
#include <QFile>
#include <QUrl>

namespace veltrix::platform {

bool QtShell::OpenFolder(const std::string& folder) {
  if (folder.empty()) return false;
  return QDesktopServices::openUrl(
      QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(folder))));
}

bool QtShell::OpenUrl(const std::string& url) {
  const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
  // Web pages, and the user guide that ships as a local page.
  const bool isPageAddress = address.scheme() == QLatin1String("https") ||
                             address.scheme() == QLatin1String("http") ||
                             address.scheme() == QLatin1String("file");
  if (!address.isValid() || !isPageAddress) return false;
  return QDesktopServices::openUrl(address);
}

}  // namespace veltrix::platform
