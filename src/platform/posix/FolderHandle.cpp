#include "platform/posix/FolderHandle.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

namespace veltrix::platform {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY;

std::int64_t Nanoseconds(const struct timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

FileIdentity IdentityOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

FsError OpenFailure(int error, std::string_view path) {
  return FsError::System(error, "opening the folder", std::string(path));
}

/// Checks what was opened (`fd`, -1 with errno set when the open failed) and
/// wraps it: a folder, and the expected one.
FsResult<FolderHandle> Checked(int fd, FileIdentity expected, std::string_view path) {
  if (fd < 0) return OpenFailure(errno, path);
  FileDescriptor owned(fd);
  struct stat st {};
  if (::fstat(owned.get(), &st) != 0) return OpenFailure(errno, path);
  if (!S_ISDIR(st.st_mode)) return OpenFailure(ENOTDIR, path);
  const FileIdentity found = IdentityOf(st);
  if (expected.known() && found != expected) return OpenFailure(ESTALE, path);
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

FsResult<FolderHandle> FolderHandle::Open(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return OpenFailure(ENOENT, path);
  return Checked(::open(path.c_str(), kFolderFlags), {}, path);
}

FsResult<FolderHandle> FolderHandle::Child(std::string_view name, FileIdentity expected) const {
  if (!valid()) return OpenFailure(EBADF, name);
  if (!IsBareName(name)) return OpenFailure(EINVAL, name);
  // A bare name fits NAME_MAX; copied on the stack to end it with a zero.
  char bare[NAME_MAX + 1];
  if (name.size() > NAME_MAX) return OpenFailure(ENAMETOOLONG, name);
  std::memcpy(bare, name.data(), name.size());
  bare[name.size()] = '\0';
  // O_NOFOLLOW with a bare name (no trailing "/"): a link fails.
  return Checked(::openat(fd(), bare, kFolderFlags | O_NOFOLLOW), expected, name);
}

FsResult<FolderHandle> FolderHandle::Beneath(std::string_view relative, FileIdentity expected) const {
  if (!valid()) return OpenFailure(EBADF, relative);
  while (!relative.empty() && relative.back() == '/') relative.remove_suffix(1);
  if (relative.empty()) {
    // This folder again, as its own handle.
    return Checked(::openat(fd(), ".", kFolderFlags), expected.known() ? expected : identity_, ".");
  }
  // Every component must be a bare name; the kernel path is then only a
  // shortcut for the same walk.
  for (std::size_t start = 0; start <= relative.size();) {
    const std::size_t slash = std::min(relative.find('/', start), relative.size());
    if (!IsBareName(relative.substr(start, slash - start))) return OpenFailure(EINVAL, relative);
    start = slash + 1;
  }
  // One name: the plain open with O_NOFOLLOW is just as confined, and costs
  // the kernel a third of the confined lookup.
  if (relative.find('/') == std::string_view::npos) return Child(relative, expected);
  const std::string path(relative);
  const int fd = OpenConfined(this->fd(), path.c_str(), kFolderFlags);
  if (fd >= 0 || errno != ENOSYS) return Checked(fd, expected, relative);

  FolderHandle current;
  const FolderHandle* at = this;
  for (std::size_t start = 0; start <= relative.size();) {
    const std::size_t slash = std::min(relative.find('/', start), relative.size());
    const bool last = slash == relative.size();
    FsResult<FolderHandle> next = at->Child(relative.substr(start, slash - start), last ? expected : FileIdentity{});
    if (!next) return OpenFailure(next.error().code, relative);
    current = std::move(next.value());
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

FsResult<EntryStamp> StampAt(const FolderHandle& folder, std::string_view name) {
  if (!IsBareName(name)) return FsError::System(EINVAL, "looking at", std::string(name));
  const auto st = StatAt(folder.fd(), name);
  if (!st) return FsError::System(errno, "looking at", std::string(name));
  return EntryStamp{StampOf(*st), S_ISREG(st->st_mode)};
}

}  // namespace veltrix::platform
