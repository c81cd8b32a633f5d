#include "platform/posix/PosixFileOperations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <vector>

#include "paths/PathHelpers.h"
#include "platform/posix/AtomicReplace.h"
#include "platform/posix/FileDescriptor.h"

namespace veltrix::platform {
namespace {

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

/// Closes a descriptor when the scope ends.
/// Removes a temporary file when the scope ends, unless it was put into place.
class TemporaryName {
 public:
  explicit TemporaryName(std::string path) : path_(std::move(path)) {}
  ~TemporaryName() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TemporaryName(const TemporaryName&) = delete;
  TemporaryName& operator=(const TemporaryName&) = delete;
  const std::string& path() const { return path_; }
  void Release() { path_.clear(); }

 private:
  std::string path_;
};

bool IsUnsupportedFlag(int error) { return error == EINVAL || error == ENOSYS || error == ENOTSUP; }

int RenameNoReplace(const char* from, const char* to) {
#ifdef SYS_renameat2
  return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE));
#else
  errno = ENOSYS;
  return -1;
#endif
}

/// Gives `from` the name `to` unless `to` exists. errno tells why it failed.
bool LinkIntoPlace(const std::string& from, const std::string& to, bool linkOnly) {
  if (!linkOnly) {
    if (RenameNoReplace(from.c_str(), to.c_str()) == 0) return true;
    if (!IsUnsupportedFlag(errno)) return false;
  }
  // No RENAME_NOREPLACE on this file system: link() fails on an existing name.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  if (::unlink(from.c_str()) == 0) return true;
  const int error = errno;
  ::unlink(to.c_str());
  errno = error;
  return false;
}

/// Creates a new, empty file under a fresh temporary name in `folder`.
int CreateTemporaryFile(const std::string& folder, std::string_view name, mode_t mode,
                        std::string& created) {
  static std::mt19937_64 random{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[17];
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
    std::string candidate = folder + "." + std::string(name.substr(0, 64)) + "." + suffix + ".tmp";
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
      created = std::move(candidate);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool CopyBytes(int from, int to) {
  std::vector<char> buffer(1 << 18);
  for (;;) {
    const ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) return true;
    if (!WriteAll(to, buffer.data(), static_cast<std::size_t>(got))) return false;
  }
}

/// The folder a path's name lives in, for temporary files beside it.
std::string FolderOf(const std::string& path) {
  const std::string folder = paths::GetFolderPart(path);
  return folder.empty() ? "./" : folder;
}

}  // namespace

bool PosixFileOperations::Exists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

bool PosixFileOperations::IsWriteProtected(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::lstat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

bool PosixFileOperations::RemoveFile(const std::string& path) {
  return !path.empty() && ::unlink(path.c_str()) == 0;
}

bool PosixFileOperations::CopyFile(const std::string& source, const std::string& target) {
  if (source.empty() || target.empty() || Exists(target)) return false;
  FileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!in.valid()) return false;
  struct stat st {};
  if (::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;

  std::string temporaryPath;
  FileDescriptor out(CreateTemporaryFile(FolderOf(target), paths::GetFileNamePart(target),
                                         S_IRUSR | S_IWUSR, temporaryPath));
  if (!out.valid()) return false;
  TemporaryName temporary(temporaryPath);

  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (!CopyBytes(in.get(), out.get())) return false;
  if (::fchmod(out.get(), st.st_mode & 07777) != 0) return false;
  if (::futimens(out.get(), times) != 0) return false;
  if (::fsync(out.get()) != 0) return false;
  if (!out.Close()) return false;
  if (!LinkIntoPlace(temporary.path(), target, linkOnly_)) return false;
  temporary.Release();
  return true;
}

bool PosixFileOperations::RenameFile(const std::string& source, const std::string& target) {
  if (source.empty() || target.empty()) return false;
  return LinkIntoPlace(source, target, linkOnly_);
}

bool PosixFileOperations::MoveFile(const std::string& source, const std::string& target) {
  if (source.empty() || target.empty()) return false;
  if (moveByCopy_) return MoveByCopy(source, target);
  if (LinkIntoPlace(source, target, linkOnly_)) return true;
  if (errno != EXDEV) return false;
  return MoveByCopy(source, target);
}

bool PosixFileOperations::MoveByCopy(const std::string& source, const std::string& target) {
  if (!CopyFile(source, target)) return false;
  if (RemoveFile(source)) return true;
  // The source stays, so the move did not happen: take the copy back.
  RemoveFile(target);
  return false;
}

bool PosixFileOperations::WriteFileReplacing(const std::string& path, std::string_view content) {
  if (path.empty()) return false;
  return WriteToTarget(path, content).empty();
}

}  // namespace veltrix::platform
