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
  const bool isWebAddress = address.scheme() == QLatin1String("https") ||
                            address.scheme() == QLatin1String("http");
  if (!address.isValid() || !isWebAddress) return false;
  return QDesktopServices::openUrl(address);
}

}  // namespace veltrix::platform
