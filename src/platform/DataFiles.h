#pragma once

// The program's own files in its data folder (a cache, say), looked at and
// set aside by name. Nothing here follows a link in the last component.

#include <cstdint>
#include <string>

#include "platform/FsResult.h"

namespace veltrix::platform {

enum class NameKind {
  Absent,
  RegularFile,
  Other,  // a link, a folder, a FIFO, a device...: not to be opened as a file
};

/// What `path` names now, without following a link; Other when it can't be
/// told.
NameKind KindOfName(const std::string& path);

/// Makes `path` an empty file only its owner may read and write, unless
/// something already has that name (which is left as it is).
FsStatus CreatePrivateFile(const std::string& path);

/// Renames `path` to "<path>.old" (or ".old2" up to ".old9" when those are
/// taken), never replacing a file. The new path.
FsResult<std::string> MoveAside(const std::string& path);

}  // namespace veltrix::platform
