#pragma once

// Writing files: the one loop that writes a whole buffer, and the one way a
// new file is created under a fresh temporary name beside its final name.

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/posix/FileDescriptor.h"

namespace veltrix::platform {

/// Writes all `size` bytes, retrying short writes and EINTR.
bool WriteAll(int fd, const char* data, std::size_t size);
inline bool WriteAll(int fd, std::string_view text) { return WriteAll(fd, text.data(), text.size()); }

/// Copies everything readable from `from` to `to`.
bool CopyContent(int from, int to);

/// Creates a new, empty file under a fresh hidden temporary name in the open
/// folder `folderFd`, derived from `name` but always short enough for the file
/// system. `created` receives the temporary name.
FileDescriptor CreateTemporaryAt(int folderFd, std::string_view name, mode_t mode, std::string& created);

}  // namespace veltrix::platform
