#pragma once

// The posix side of src/platform/NamedPaths.h: the making of a named folder,
// handing back the deepest folder open.

#include <sys/types.h>

#include <string>
#include <string_view>

#include "platform/FsResult.h"
#include "platform/NamedPaths.h"
#include "platform/posix/FolderHandle.h"

namespace veltrix::platform {

/// MakeFolders, with the deepest folder open.
FsResult<FolderHandle> MakeAndOpenFolders(const std::string& named, std::string_view below = {},
                                          mode_t mode = 0777);

}  // namespace veltrix::platform
