#pragma once

// Files opened outside a scan: a file the user named (a list to read back,
// settings.ini) is opened as named, a link there followed once, and what was
// opened is looked at before it is used; a file the program keeps in its own
// folder (the action log, the settings lock) is opened relative to that
// folder's handle without following a link. Neither ever blocks on a FIFO
// while opening.

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/FileDescriptor.h"
#include "platform/FsResult.h"
#include "platform/posix/FolderHandle.h"

namespace veltrix::platform {

/// Opens the file the user named for reading. A folder fails with EISDIR;
/// with `regularOnly`, anything but a regular file fails with EINVAL. A FIFO
/// that is allowed is read blocking like any input.
FsResult<FileDescriptor> OpenNamedForReading(const std::string& path, bool regularOnly);

/// Everything left in `fd`; the error (with no path: the caller knows it)
/// on a failed read, or EFBIG when it holds more than `limit` bytes.
FsResult<std::string> ReadAll(int fd, std::size_t limit = SIZE_MAX);

/// Opens (with O_CREAT in `flags`, creates with `mode`) the regular file
/// `name` of `folder`, never through a link; anything but a regular file
/// fails with EINVAL.
FsResult<FileDescriptor> OpenRegularAt(const FolderHandle& folder, std::string_view name, int flags,
                                       mode_t mode = 0600);

}  // namespace veltrix::platform
