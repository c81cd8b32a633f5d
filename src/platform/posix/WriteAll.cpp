/*
 * Writes a buffer in full, looping over partial writes and EINTR.
 */
#include "platform/posix/WriteAll.h"

#include <unistd.h>

#include <cerrno>

namespace veltrix::platform {

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write that accepts no bytes would loop forever, so it fails with errno set to EIO.
    if (written == 0) {
      errno = EIO;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace veltrix::platform
