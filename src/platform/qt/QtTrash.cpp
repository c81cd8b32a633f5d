#include "platform/qt/QtTrash.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstdlib>

namespace veltrix::platform {
namespace {

/// Creates the folder and any missing parents, new ones private to the user as
/// the XDG base directory rules ask.
bool MakeFolders(const std::string& folder) {
  if (folder.empty()) return false;
  std::size_t slash = 0;
  while (slash != std::string::npos) {
    slash = folder.find('/', slash + 1);
    const std::string part = folder.substr(0, slash);
    if (part.empty()) continue;
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsGone(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

}  // namespace

std::string XdgDataHome() {
  const char* configured = std::getenv("XDG_DATA_HOME");
  if (configured != nullptr && *configured != '\0') return configured;
  return QFile::encodeName(QDir::homePath()).toStdString() + "/.local/share";
}

bool QtTrash::MoveToTrash(const std::string& path) {
  if (path.empty() || !MakeFolders(XdgDataHome())) return false;
  const bool moved = QFile::moveToTrash(QFile::decodeName(QByteArray::fromStdString(path)));
  return moved && IsGone(path);
}

}  // namespace veltrix::platform
