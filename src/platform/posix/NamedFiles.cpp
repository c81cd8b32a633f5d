/*
 * Opens files for reading, either by name or relative to a folder handle. Each open is
 * non-blocking at open time, and each file is checked with fstat before it is returned. ReadAll
 * drains a descriptor up to a byte limit.
 */
#include "platform/posix/NamedFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace veltrix::platform {

FsResult<FileDescriptor> OpenNamedForReading(const std::string& path, bool regularOnly) {
  const auto fail = [&](int error) { return FsError::System(error, "opening", path); };
  // An empty path, or one with an embedded zero, cannot be handed to open as it is; it is reported
  // as ENOENT.
  if (path.empty() || path.find('\0') != std::string::npos) return fail(ENOENT);
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd.valid()) return fail(errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return fail(errno);
  if (S_ISDIR(st.st_mode)) return fail(EISDIR);
  if (regularOnly && !S_ISREG(st.st_mode)) return fail(EINVAL);
  // A FIFO was opened without waiting for its writer, so a read now would see
  // an empty input; opened again through this descriptor (the same FIFO), it
  // waits until a writer comes.
  if (S_ISFIFO(st.st_mode)) {
    // This reopens the FIFO through the descriptor's /proc entry. On ENOENT, the first descriptor
    // is kept and made blocking below.
    const std::string again = "/proc/self/fd/" + std::to_string(fd.get());
    FileDescriptor waited(::open(again.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (waited.valid()) return waited;
    if (errno != ENOENT) return fail(errno);
  }
  // Opened without waiting; read like any input from here on.
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return fail(errno);
  return fd;
}

FsResult<std::string> ReadAll(int fd, std::size_t limit) {
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return FsError::System(errno, "reading", {});
    }
    if (got == 0) return text;
    // text.size() never exceeds limit, so the subtraction cannot wrap; e.g. limit 100 with 90 held
    // and 20 read gives EFBIG.
    if (static_cast<std::size_t>(got) > limit - text.size()) return FsError::System(EFBIG, "reading", {});
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

FsResult<FileDescriptor> OpenRegularAt(const FolderHandle& folder, std::string_view name, int flags, mode_t mode) {
  const auto fail = [&](int error) { return FsError::System(error, "opening", std::string(name)); };
  if (!folder.valid()) return fail(EBADF);
  if (!IsBareName(name)) return fail(EINVAL);
  const std::string bare(name);
  FileDescriptor fd(
      ::openat(folder.fd(), bare.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode));
  if (!fd.valid()) return fail(errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return fail(errno);
  // The check comes after the open, which O_NONBLOCK keeps from stalling on a FIFO. O_NONBLOCK
  // stays set on the returned descriptor.
  if (!S_ISREG(st.st_mode)) return fail(EINVAL);
  return fd;
}

}  // namespace veltrix::platform
