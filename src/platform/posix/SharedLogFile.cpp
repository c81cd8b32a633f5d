#include "platform/posix/SharedLogFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/FileWriting.h"
#include "platform/posix/NamedFiles.h"

namespace veltrix::platform {
namespace {

/// How often a writer follows a file replaced under it before giving up.
constexpr int kReopenTries = 8;

}  // namespace

FsResult<SharedLogFile> SharedLogFile::Open(const std::string& folder, std::string_view name) {
  SharedLogFile log;
  log.folder_ = FolderHandle::OpenNamed(folder);
  if (!log.folder_.valid()) return FsError::System(errno, "opening the folder", folder);
  log.name_ = std::string(name);
  if (FsStatus opened = log.Reopen(); !opened) return opened.error();
  return log;
}

FsStatus SharedLogFile::Reopen() {
  fd_ = OpenRegularAt(folder_, name_, O_RDWR | O_APPEND | O_CREAT);
  if (!fd_.valid()) return FsError::System(errno, "opening", name_);
  return {};
}

FsStatus SharedLogFile::LockCurrent() {
  for (int attempt = 0; attempt < kReopenTries; ++attempt) {
    if (!fd_.valid()) {
      if (FsStatus opened = Reopen(); !opened) return opened;
    }
    while (::flock(fd_.get(), LOCK_EX) != 0) {
      if (errno != EINTR) return FsError::System(errno, "locking", name_);
    }
    // A rewrite by another process may have put a new file under the name
    // while this one waited: write to the file the name has now.
    struct stat held {};
    const auto current = StatAt(folder_.fd(), name_);
    if (::fstat(fd_.get(), &held) == 0 && current && current->st_ino == held.st_ino &&
        current->st_dev == held.st_dev) {
      return {};
    }
    Unlock();
    fd_ = FileDescriptor();
  }
  return FsError::System(EAGAIN, "locking", name_);
}

void SharedLogFile::Unlock() {
  if (fd_.valid()) ::flock(fd_.get(), LOCK_UN);
}

FsStatus SharedLogFile::Append(std::string_view lines) {
  if (FsStatus locked = LockCurrent(); !locked) return locked;
  const bool written = WriteAll(fd_.get(), lines);
  const int error = errno;
  Unlock();
  if (!written) return FsError::System(error, "writing", name_);
  return {};
}

FsStatus SharedLogFile::Sync() {
  if (!fd_.valid()) return FsError::System(EBADF, "syncing", name_);
  if (::fdatasync(fd_.get()) != 0) return FsError::System(errno, "syncing", name_);
  return {};
}

FsResult<std::string> SharedLogFile::Read() {
  if (FsStatus locked = LockCurrent(); !locked) return locked.error();
  std::string text;
  const bool read = ::lseek(fd_.get(), 0, SEEK_SET) == 0 && ReadAll(fd_.get(), text);
  const int error = errno;
  Unlock();
  if (!read) return FsError::System(error, "reading", name_);
  return text;
}

FsStatus SharedLogFile::Rewrite(const std::function<std::string(const std::string& content)>& rewrite) {
  if (FsStatus locked = LockCurrent(); !locked) return locked;
  std::string text;
  if (::lseek(fd_.get(), 0, SEEK_SET) != 0 || !ReadAll(fd_.get(), text)) {
    const int error = errno;
    Unlock();
    return FsError::System(error, "reading", name_);
  }
  const std::string kept = rewrite(text);
  if (kept == text) {
    Unlock();
    return {};
  }
  std::string temporary;
  FileDescriptor out = CreateTemporaryAt(folder_.fd(), name_, S_IRUSR | S_IWUSR, temporary);
  bool done = out.valid() && WriteAll(out.get(), kept) && ::fsync(out.get()) == 0 && out.Close();
  // Replacing our own log is the one rename here that takes an existing name.
  done = done && ::renameat(folder_.fd(), temporary.c_str(), folder_.fd(), name_.c_str()) == 0;
  const int error = errno;
  if (!done && !temporary.empty()) ::unlinkat(folder_.fd(), temporary.c_str(), 0);
  // The old file stays locked until it is closed; writers waiting on it see
  // the new file under the name and move over to it.
  Unlock();
  fd_ = FileDescriptor();
  if (!done) return FsError::System(error, "rewriting", name_);
  if (FsStatus reopened = Reopen(); !reopened) return reopened;
  return {};
}

long long SharedLogFile::Size() const {
  struct stat st {};
  if (!fd_.valid() || ::fstat(fd_.get(), &st) != 0) return -1;
  return static_cast<long long>(st.st_size);
}

}  // namespace veltrix::platform

namespace veltrix::platform {

FileLock FileLock::Take(const std::string& folder, std::string_view name, int operation) {
  const FolderHandle handle = FolderHandle::OpenNamed(folder);
  FileLock lock;
  if (!handle.valid()) return lock;
  FileDescriptor fd = OpenRegularAt(handle, name, O_RDWR | O_CREAT);
  if (!fd.valid()) return lock;
  while (::flock(fd.get(), operation) != 0) {
    if (errno != EINTR) return lock;
  }
  lock.fd_ = std::move(fd);
  return lock;
}

FileLock FileLock::Shared(const std::string& folder, std::string_view name) {
  return Take(folder, name, LOCK_SH);
}

FileLock FileLock::TryExclusive(const std::string& folder, std::string_view name) {
  return Take(folder, name, LOCK_EX | LOCK_NB);
}

}  // namespace veltrix::platform
