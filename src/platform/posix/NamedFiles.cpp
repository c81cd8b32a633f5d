#include "platform/posix/NamedFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace veltrix::platform {

FileDescriptor OpenNamedForReading(const std::string& path, bool regularOnly) {
  if (path.empty() || path.find('\0') != std::string::npos) {
    errno = ENOENT;
    return {};
  }
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd.valid()) return {};
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return {};
  if (S_ISDIR(st.st_mode) || (regularOnly && !S_ISREG(st.st_mode))) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return {};
  }
  // A FIFO was opened without waiting for its writer, so a read now would see
  // an empty input; opened again through this descriptor (the same FIFO), it
  // waits until a writer comes.
  if (S_ISFIFO(st.st_mode)) {
    const std::string again = "/proc/self/fd/" + std::to_string(fd.get());
    FileDescriptor waited(::open(again.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (waited.valid()) return waited;
    if (errno != ENOENT) return {};
  }
  // Opened without waiting; read like any input from here on.
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return {};
  return fd;
}

bool ReadAll(int fd, std::string& text, std::size_t limit) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) return true;
    if (static_cast<std::size_t>(got) > limit - text.size()) {
      errno = EFBIG;
      return false;
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

FileDescriptor OpenRegularAt(const FolderHandle& folder, std::string_view name, int flags, mode_t mode) {
  if (!folder.valid() || !IsBareName(name)) {
    errno = folder.valid() ? EINVAL : EBADF;
    return {};
  }
  const std::string bare(name);
  FileDescriptor fd(
      ::openat(folder.fd(), bare.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode));
  if (!fd.valid()) return {};
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return {};
  if (!S_ISREG(st.st_mode)) {
    errno = EINVAL;
    return {};
  }
  return fd;
}

}  // namespace veltrix::platform
