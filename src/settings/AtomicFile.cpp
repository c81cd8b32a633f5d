#include "settings/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/FileDescriptor.h"

namespace veltrix::settings {
using platform::FileDescriptor;

FileContent ReadWholeFile(const std::string& path) {
  // O_NONBLOCK: a FIFO under the name must not hold the program up.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!file.valid()) {
    return {errno == ENOENT ? FileState::Missing : FileState::Unreadable, {}};
  }
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return {FileState::Unreadable, {}};

  FileContent result{FileState::Read, {}};
  char buffer[16384];
  for (;;) {
    const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return {FileState::Unreadable, {}};
    }
    if (got == 0) break;
    if (result.bytes.size() + static_cast<std::size_t>(got) > kMaxSettingsFileBytes) {
      return {FileState::Unreadable, {}};
    }
    result.bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return result;
}

SettingsFileKind InspectSettingsFile(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT ? SettingsFileKind::Absent : SettingsFileKind::Unusable;
  if (S_ISLNK(info.st_mode) && ::stat(path.c_str(), &info) != 0) return SettingsFileKind::Unusable;
  return S_ISREG(info.st_mode) ? SettingsFileKind::Regular : SettingsFileKind::Unusable;
}

FileLock::FileLock(const std::string& path)
    : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600)) {
  struct stat info {};
  if (!fd_.valid() || ::fstat(fd_.get(), &info) != 0 || !S_ISREG(info.st_mode)) return;
  while (::flock(fd_.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return;
  }
  locked_ = true;
}

FileLock::~FileLock() {
  if (locked_) ::flock(fd_.get(), LOCK_UN);
}

}  // namespace veltrix::settings
