#pragma once

// A scanned file opened again to show it (the preview): reached through its
// search folder and its folders' handles, never through a link, and only
// while it is the file the scan saw. Implemented in src/platform/posix.

#include "platform/FileDescriptor.h"
#include "platform/FileRecord.h"
#include "platform/FsResult.h"

namespace veltrix::platform {

/// Opens the scanned file for reading without following a link and without
/// blocking on a pipe. ESTALE unless it is still a regular file with the
/// scan's identity; with `requireUnchanged`, its size and times must match
/// too.
FsResult<FileDescriptor> OpenScannedForReading(const ScannedFile& file, bool requireUnchanged);

}  // namespace veltrix::platform
