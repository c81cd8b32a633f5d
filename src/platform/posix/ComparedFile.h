#pragma once

// A file opened for comparing its content: exact reads at an offset, reads
// that take only what the page cache holds, and read-ahead advice. It owns
// its descriptor.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "platform/FileDescriptor.h"

namespace veltrix::platform {

class ComparedFile {
 public:
  /// The flags a compared file is opened with: O_NONBLOCK keeps a name that
  /// became a pipe from stalling the scan.
  static constexpr int kOpenFlags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK;

  ComparedFile() = default;
  explicit ComparedFile(int fd) : owned_(fd), fd_(fd) {}

  bool IsOpen() const { return fd_ >= 0; }
  void Close() {
    owned_.Close();
    fd_ = -1;
  }

  /// True when it is a regular file of `size` bytes now.
  bool IsRegularOfSize(std::int64_t size) const {
    struct stat st {};
    return ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == size;
  }

  /// Reads exactly `length` bytes at `offset`; false on error or end of file.
  bool ReadAt(std::uint64_t offset, char* buffer, std::size_t length) const {
    while (length > 0) {
      const ssize_t got = ::pread(fd_, buffer, length, static_cast<off_t>(offset));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      buffer += got;
      length -= static_cast<std::size_t>(got);
      offset += static_cast<std::uint64_t>(got);
    }
    return true;
  }

  /// Reads the last `length` bytes of the file, which must end there: each
  /// read asks for one byte more, so a file that grew is noticed. `buffer`
  /// has room for length + 1 bytes.
  bool ReadLastAt(std::uint64_t offset, char* buffer, std::size_t length) const {
    for (;;) {
      const ssize_t got = ::pread(fd_, buffer, length + 1, static_cast<off_t>(offset));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return false;
      const auto count = static_cast<std::size_t>(got);
      if (count > length) return false;  // it grew
      if (count == length) return true;  // asked for more, got exactly the rest: the end
      if (count == 0) return false;      // it shrank
      buffer += count;
      length -= count;
      offset += count;
    }
  }

  enum class Cached { Read, NotCached };
  /// Reads like ReadAt (or ReadLastAt when `last`), but only from the page
  /// cache: NotCached when any of it would have to come from the disk (or
  /// the kernel can't say), and the caller reads it the usual way later.
  /// A file that grew by whole pages not yet cached is taken as not grown;
  /// the file's times tell any later action that it changed.
  Cached ReadCachedAt(std::uint64_t offset, char* buffer, std::size_t length, bool last) const {
    iovec io{buffer, last ? length + 1 : length};
    const ssize_t got = ::preadv2(fd_, &io, 1, static_cast<off_t>(offset), RWF_NOWAIT);
    return got >= 0 && static_cast<std::size_t>(got) == length ? Cached::Read : Cached::NotCached;
  }

  /// Asks the kernel to start reading this part from the disk.
  void Prefetch(std::uint64_t offset, std::uint64_t length) const {
    if (fd_ >= 0) ::posix_fadvise(fd_, static_cast<off_t>(offset), static_cast<off_t>(length), POSIX_FADV_WILLNEED);
  }

 private:
  FileDescriptor owned_;
  int fd_ = -1;  // owned_'s, kept at hand for the reads
};

}  // namespace veltrix::platform
