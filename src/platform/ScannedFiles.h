#pragma once

// A scanned file reached again, to show it (the preview) or to make sure it
// is still what the scan saw: through its search folder and its folders'
// handles, never through a link. Implemented in src/platform/posix.

#include "platform/FileDescriptor.h"
#include "platform/FileRecord.h"
#include "platform/FsResult.h"

namespace veltrix::platform {

/// Opens the scanned file for reading without following a link and without
/// blocking on a pipe. ESTALE unless it is still a regular file with the
/// scan's identity; with `requireUnchanged`, its size and times must match
/// too.
FsResult<FileDescriptor> OpenScannedForReading(const ScannedFile& file, bool requireUnchanged);

/// Reaches the file and compares it with the scan's record: Unchanged,
/// Changed or Gone.
FileState CheckScanned(const ScannedFile& file);

}  // namespace veltrix::platform
