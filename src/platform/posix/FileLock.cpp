/*
 * Advisory whole-file locks taken with flock on a file opened, or created, inside a folder; the
 * lock lasts as long as the FileLock holds the descriptor. Take opens the folder, then the file,
 * then locks, retrying EINTR. Any failure returns a FileLock that holds nothing, which held()
 * reports; the cause is not kept.
 */
#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "platform/FileDescriptor.h"
#include "platform/posix/FolderHandle.h"
#include "platform/posix/NamedFiles.h"

namespace veltrix::platform {

FileLock::FileLock() = default;
FileLock::~FileLock() = default;  // closing the file ends the lock
FileLock::FileLock(FileLock&&) noexcept = default;
FileLock& FileLock::operator=(FileLock&&) noexcept = default;

bool FileLock::held() const { return fd_ && fd_->valid(); }

FileLock FileLock::Take(const std::string& folder, std::string_view name, int operation) {
  FileLock lock;
  const FsResult<FolderHandle> handle = FolderHandle::Open(folder);
  if (!handle) return lock;
  FsResult<FileDescriptor> fd = OpenRegularAt(*handle, name, O_RDWR | O_CREAT);
  if (!fd) return lock;
  // With LOCK_NB a lock held elsewhere fails at once, giving an empty lock; without it, flock
  // waits.
  while (::flock(fd->get(), operation) != 0) {
    if (errno != EINTR) return lock;
  }
  // The descriptor moves into the lock only after flock succeeded, so held() means the lock is
  // held.
  lock.fd_ = std::make_unique<FileDescriptor>(std::move(fd.value()));
  return lock;
}

FileLock FileLock::Shared(const std::string& folder, std::string_view name) {
  return Take(folder, name, LOCK_SH);
}

FileLock FileLock::Exclusive(const std::string& folder, std::string_view name) {
  return Take(folder, name, LOCK_EX);
}

FileLock FileLock::TryExclusive(const std::string& folder, std::string_view name) {
  return Take(folder, name, LOCK_EX | LOCK_NB);
}

}  // namespace veltrix::platform
