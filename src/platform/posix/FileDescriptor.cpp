/*
 * Closes a FileDescriptor once; the descriptor is marked gone even when close fails.
 */
#include "platform/FileDescriptor.h"

#include <unistd.h>

namespace veltrix::platform {

bool FileDescriptor::Close() {
  if (fd_ < 0) return true;
  const int result = ::close(fd_);
  fd_ = -1;
  return result == 0;
}

}  // namespace veltrix::platform
