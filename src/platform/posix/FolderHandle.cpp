#include "platform/posix/FolderHandle.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace veltrix::platform {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY;

std::int64_t Nanoseconds(const struct timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

FileIdentity IdentityOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

/// Checks what was opened and wraps it: a folder, and the expected one.
FolderHandle Checked(int fd, FileIdentity expected) {
  FileDescriptor owned(fd);
  if (!owned.valid()) return {};
  struct stat st {};
  if (::fstat(owned.get(), &st) != 0) return {};
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return {};
  }
  const FileIdentity found = IdentityOf(st);
  if (expected.known() && found != expected) {
    errno = ESTALE;
    return {};
  }
  return FolderHandle(std::move(owned), found);
}

}  // namespace

int OpenConfined(int folder, const char* relative, int flags) {
#ifdef SYS_openat2
  static std::atomic<bool> unavailable{false};
  if (!unavailable.load(std::memory_order_relaxed)) {
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags | O_NOFOLLOW);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    for (int attempt = 0; attempt < 8; ++attempt) {
      const long fd = ::syscall(SYS_openat2, folder, relative, &how, sizeof how);
      if (fd >= 0) return static_cast<int>(fd);
      if (errno == EAGAIN || errno == EINTR) continue;  // a rename raced the lookup
      if (errno != ENOSYS && errno != EPERM) return -1;
      break;
    }
    if (errno == ENOSYS || errno == EPERM) unavailable.store(true, std::memory_order_relaxed);
    if (errno == EAGAIN || errno == EINTR) return -1;
  }
#endif
  errno = ENOSYS;
  return -1;
}


FileStamp StampOf(const struct stat& st) {
  return {IdentityOf(st), static_cast<std::int64_t>(st.st_size), Nanoseconds(st.st_mtim),
          Nanoseconds(st.st_ctim)};
}

FolderHandle FolderHandle::OpenNamed(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) {
    errno = ENOENT;
    return {};
  }
  return Checked(::open(path.c_str(), kFolderFlags), {});
}

FolderHandle FolderHandle::OpenChild(std::string_view name, FileIdentity expected) const {
  if (!valid()) {
    errno = EBADF;
    return {};
  }
  if (!IsBareName(name)) {
    errno = EINVAL;
    return {};
  }
  const std::string bare(name);
  // O_NOFOLLOW with a bare name (no trailing "/"): a link fails with ELOOP.
  return Checked(::openat(fd(), bare.c_str(), kFolderFlags | O_NOFOLLOW), expected);
}

FolderHandle FolderHandle::OpenBeneath(std::string_view relative, FileIdentity expected) const {
  if (!valid()) {
    errno = EBADF;
    return {};
  }
  while (!relative.empty() && relative.back() == '/') relative.remove_suffix(1);
  if (relative.empty()) {
    // This folder again, as its own handle.
    return Checked(::openat(fd(), ".", kFolderFlags), expected.known() ? expected : identity_);
  }
  // Every component must be a bare name; the kernel path is then only a
  // shortcut for the same walk.
  for (std::size_t start = 0; start <= relative.size();) {
    const std::size_t slash = std::min(relative.find('/', start), relative.size());
    if (!IsBareName(relative.substr(start, slash - start))) {
      errno = EINVAL;
      return {};
    }
    start = slash + 1;
  }
  const std::string path(relative);
  const int fd = OpenConfined(this->fd(), path.c_str(), kFolderFlags);
  if (fd >= 0 || errno != ENOSYS) return Checked(fd, expected);

  FolderHandle current;
  const FolderHandle* at = this;
  for (std::size_t start = 0; start <= relative.size();) {
    const std::size_t slash = std::min(relative.find('/', start), relative.size());
    const bool last = slash == relative.size();
    FolderHandle next = at->OpenChild(relative.substr(start, slash - start), last ? expected : FileIdentity{});
    if (!next.valid()) return {};
    current = std::move(next);
    at = &current;
    start = slash + 1;
  }
  return current;
}

std::optional<struct stat> StatAt(int folder, std::string_view name) {
  if (!IsBareName(name)) {
    errno = EINVAL;
    return std::nullopt;
  }
  const std::string bare(name);
  struct stat st {};
  if (::fstatat(folder, bare.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return st;
}

}  // namespace veltrix::platform
