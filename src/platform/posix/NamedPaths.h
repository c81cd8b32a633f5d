#pragma once

// Questions about paths the user typed (a search, exclude or target folder,
// an output file), asked before any work starts, and the making of a folder
// the user named. A named path is taken as named: a link in it is followed.
// Whatever is made below the part that already exists is made by bare names
// under held handles, never through a link.

#include <optional>
#include <string>
#include <string_view>

#include "platform/FileRecord.h"
#include "platform/FsResult.h"
#include "platform/posix/FolderHandle.h"

namespace veltrix::platform {

/// The identity of what `path` names (links followed); nothing when it can't
/// be looked at.
std::optional<FileIdentity> IdentityOfNamed(const std::string& path);

/// `path` with every link resolved (realpath); empty with errno set when it
/// does not exist.
std::string ResolvedPath(const std::string& path);

/// Whether the folder `path` exists and can be written into, or could be
/// made below its nearest existing folder. The error says why not: the
/// system's error, or "is not a folder" with the path of what stands in the way.
FsStatus CheckFolderCanBeMade(const std::string& path);

/// Whether a file can be written beside (or as) `target`: a temporary file is
/// made in its folder and removed at once.
FsStatus CheckCanWriteBeside(const std::string& target);

/// Makes the folder `named` (taken as named; missing parts below the part
/// that exists are made one by one under held handles) and then `below`
/// ("a/b/" or "") inside it by bare names, never through a link. The deepest
/// folder, open.
FsResult<FolderHandle> MakeFolders(const std::string& named, std::string_view below = {});

}  // namespace veltrix::platform
