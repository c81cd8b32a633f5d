/*
 * Reads a file being compared through its held descriptor, at absolute offsets with pread, so no
 * shared read position is moved. Short reads and EINTR are retried. ReadLastAt and ReadCachedAt
 * with `last` ask for one byte past the end, so a file that grew or shrank since the scan is
 * caught.
 */
#include "platform/ComparedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

namespace veltrix::platform {

bool ComparedFile::IsRegularOfSize(std::int64_t size) const {
  struct stat st {};
  return ::fstat(fd_.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == size;
}

bool ComparedFile::ReadAt(FileOffset at, char* buffer, std::size_t length) const {
  std::uint64_t offset = at.bytes();
  // pread may return fewer bytes than asked, so the loop continues from where it stopped; a return
  // of zero means the file ended early.
  while (length > 0) {
    const ssize_t got = ::pread(fd_.get(), buffer, length, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    buffer += got;
    length -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return true;
}

bool ComparedFile::ReadLastAt(FileOffset at, char* buffer, std::size_t length) const {
  std::uint64_t offset = at.bytes();
  for (;;) {
    // `buffer` needs room for length + 1 bytes; getting exactly `length` proves the end. Example:
    // 4096 left, 4097 read means it grew.
    const ssize_t got = ::pread(fd_.get(), buffer, length + 1, static_cast<off_t>(offset));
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

ComparedFile::Cached ComparedFile::ReadCachedAt(FileOffset offset, char* buffer, std::size_t length,
                                                bool last) const {
  iovec io{buffer, last ? length + 1 : length};
  const ssize_t got = ::preadv2(fd_.get(), &io, 1, static_cast<off_t>(offset.bytes()), RWF_NOWAIT);
  // Only exactly `length` bytes count as Read; with `last`, an extra byte or any short read gives
  // NotCached.
  return got >= 0 && static_cast<std::size_t>(got) == length ? Cached::Read : Cached::NotCached;
}

void ComparedFile::Prefetch(FileOffset offset, std::uint64_t length) const {
  if (fd_.valid()) {
    ::posix_fadvise(fd_.get(), static_cast<off_t>(offset.bytes()), static_cast<off_t>(length), POSIX_FADV_WILLNEED);
  }
}

}  // namespace veltrix::platform
