#include "settings/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/FileDescriptor.h"
#include "platform/posix/FolderHandle.h"
#include "platform/posix/NamedFiles.h"

namespace veltrix::settings {
using platform::FileDescriptor;

FileContent ReadWholeFile(const std::string& path) {
  // Opened without waiting: a FIFO under the name must not hold the program up.
  const FileDescriptor file = platform::OpenNamedForReading(path, /*regularOnly=*/true);
  if (!file.valid()) return {errno == ENOENT ? FileState::Missing : FileState::Unreadable, {}};
  FileContent result{FileState::Read, {}};
  if (!platform::ReadAll(file.get(), result.bytes, kMaxSettingsFileBytes)) return {FileState::Unreadable, {}};
  return result;
}

SettingsFileKind InspectSettingsFile(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT ? SettingsFileKind::Absent : SettingsFileKind::Unusable;
  if (S_ISLNK(info.st_mode) && ::stat(path.c_str(), &info) != 0) return SettingsFileKind::Unusable;
  return S_ISREG(info.st_mode) ? SettingsFileKind::Regular : SettingsFileKind::Unusable;
}

FileLock::FileLock(const std::string& folder, std::string_view name)
    : fd_(platform::OpenRegularAt(platform::FolderHandle::OpenNamed(folder), name, O_RDWR | O_CREAT)) {
  if (!fd_.valid()) return;
  while (::flock(fd_.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return;
  }
  locked_ = true;
}

FileLock::~FileLock() {
  if (locked_) ::flock(fd_.get(), LOCK_UN);
}

}  // namespace veltrix::settings
