#include "platform/SharedLogFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/FileDescriptor.h"
#include "platform/posix/FileWriting.h"
#include "platform/posix/FolderHandle.h"
#include "platform/posix/NamedFiles.h"

namespace veltrix::platform {
namespace {

/// How often a writer follows a file replaced under it before giving up.
constexpr int kReopenTries = 8;

}  // namespace

struct SharedLogFile::Place {
  FolderHandle folder_;
  std::string name_;
  FileDescriptor fd_;

  FsStatus Reopen();
  /// Takes the lock on the file that has the name now (reopening as needed).
  FsStatus LockCurrent();
  void Unlock();
  FsStatus Append(std::string_view lines);
  FsResult<std::string> Read();
  /// The whole file, read from its start (under the lock the caller holds).
  FsResult<std::string> ReadFromStart();
  FsStatus Rewrite(const std::function<std::string(const std::string& content)>& rewrite);
};

SharedLogFile::SharedLogFile() = default;
SharedLogFile::~SharedLogFile() = default;
SharedLogFile::SharedLogFile(SharedLogFile&&) noexcept = default;
SharedLogFile& SharedLogFile::operator=(SharedLogFile&&) noexcept = default;

bool SharedLogFile::valid() const { return place_ && place_->fd_.valid(); }

FsResult<SharedLogFile> SharedLogFile::Open(const std::string& folder, std::string_view name) {
  SharedLogFile log;
  log.place_ = std::make_unique<Place>();
  FsResult<FolderHandle> opened = FolderHandle::Open(folder);
  if (!opened) return opened.error();
  log.place_->folder_ = std::move(opened.value());
  log.place_->name_ = std::string(name);
  if (FsStatus opened = log.place_->Reopen(); !opened) return opened.error();
  return log;
}

FsStatus SharedLogFile::Place::Reopen() {
  FsResult<FileDescriptor> opened = OpenRegularAt(folder_, name_, O_RDWR | O_APPEND | O_CREAT);
  if (!opened) return opened.error();
  fd_ = std::move(opened.value());
  return {};
}

FsStatus SharedLogFile::Place::LockCurrent() {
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

void SharedLogFile::Place::Unlock() {
  if (fd_.valid()) ::flock(fd_.get(), LOCK_UN);
}

FsStatus SharedLogFile::Append(std::string_view lines) {
  if (!place_) return FsError::System(EBADF, "writing", {});
  return place_->Append(lines);
}

FsStatus SharedLogFile::Place::Append(std::string_view lines) {
  if (FsStatus locked = LockCurrent(); !locked) return locked;
  const bool written = WriteAll(fd_.get(), lines);
  const int error = errno;
  Unlock();
  if (!written) return FsError::System(error, "writing", name_);
  return {};
}

FsStatus SharedLogFile::Sync() {
  if (!valid()) return FsError::System(EBADF, "syncing", place_ ? place_->name_ : std::string());
  if (::fdatasync(place_->fd_.get()) != 0) return FsError::System(errno, "syncing", place_->name_);
  return {};
}

FsResult<std::string> SharedLogFile::Read() {
  if (!place_) return FsError::System(EBADF, "reading", {});
  return place_->Read();
}

FsResult<std::string> SharedLogFile::Place::Read() {
  if (FsStatus locked = LockCurrent(); !locked) return locked.error();
  FsResult<std::string> text = ReadFromStart();
  Unlock();
  return text;
}

FsResult<std::string> SharedLogFile::Place::ReadFromStart() {
  if (::lseek(fd_.get(), 0, SEEK_SET) != 0) return FsError::System(errno, "reading", name_);
  FsResult<std::string> text = ReadAll(fd_.get());
  if (!text) return FsError::System(text.error().code, "reading", name_);
  return text;
}

FsStatus SharedLogFile::Rewrite(const std::function<std::string(const std::string& content)>& rewrite) {
  if (!place_) return FsError::System(EBADF, "rewriting", {});
  return place_->Rewrite(rewrite);
}

FsStatus SharedLogFile::Place::Rewrite(const std::function<std::string(const std::string& content)>& rewrite) {
  if (FsStatus locked = LockCurrent(); !locked) return locked;
  const FsResult<std::string> read = ReadFromStart();
  if (!read) {
    Unlock();
    return read.error();
  }
  const std::string& text = *read;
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
  if (!valid() || ::fstat(place_->fd_.get(), &st) != 0) return -1;
  return static_cast<long long>(st.st_size);
}

}  // namespace veltrix::platform
