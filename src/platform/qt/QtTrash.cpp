#include "platform/qt/QtTrash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstdlib>

#include "paths/PathHelpers.h"
#include "platform/posix/PosixFileOperations.h"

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

/// True when Qt's file names (QString) can name this path: its bytes survive
/// the trip to text and back.
bool QtCanName(const std::string& path) {
  const QByteArray bytes = QByteArray::fromStdString(path);
  return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<std::size_t>(written);
  }
  return true;
}

/// The home trash by hand, for a name Qt cannot hold (bytes that are not
/// valid UTF-8): the .trashinfo first, claiming a free name, then the file is
/// renamed into files/ without replacing anything. Only within the trash's
/// own file system, as the home trash requires.
bool MoveToHomeTrashByBytes(const std::string& path) {
  if (path.front() != '/') return false;  // the scan's paths are absolute
  const std::string trash = XdgDataHome() + "/Trash";
  if (!MakeFolders(trash + "/files") || !MakeFolders(trash + "/info")) return false;
  struct stat file {};
  struct stat trashFolder {};
  if (::lstat(path.c_str(), &file) != 0 || ::stat(trash.c_str(), &trashFolder) != 0 ||
      file.st_dev != trashFolder.st_dev) {
    return false;
  }
  const std::string name = paths::GetFileNamePart(path);
  const std::string deleted =
      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toStdString();
  const std::string info = "[Trash Info]\nPath=" +
                           QByteArray::fromStdString(path).toPercentEncoding("/").toStdString() +
                           "\nDeletionDate=" + deleted + "\n";
  PosixFileOperations files;
  for (int n = 1; n <= 10000; ++n) {
    const std::string trashName = n == 1 ? name : name + "." + std::to_string(n);
    const std::string infoPath = trash + "/info/" + trashName + ".trashinfo";
    const int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    const bool written = WriteAll(fd, info) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (written && closed && files.RenameFile(path, trash + "/files/" + trashName)) return true;
    ::unlink(infoPath.c_str());
    if (!written || !closed || !files.Exists(trash + "/files/" + trashName)) return false;
  }
  return false;
}

}  // namespace

std::string XdgDataHome() {
  const char* configured = std::getenv("XDG_DATA_HOME");
  if (configured != nullptr && *configured != '\0') return configured;
  return QFile::encodeName(QDir::homePath()).toStdString() + "/.local/share";
}

bool QtTrash::MoveToTrash(const std::string& path) {
  if (path.empty() || !MakeFolders(XdgDataHome())) return false;
  if (!QtCanName(path)) return MoveToHomeTrashByBytes(path) && IsGone(path);
  const bool moved = QFile::moveToTrash(QFile::decodeName(QByteArray::fromStdString(path)));
  return moved && IsGone(path);
}

}  // namespace veltrix::platform
