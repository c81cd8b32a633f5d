#pragma once

// Renames between open folders that never replace what is already there.

#include <string>

namespace veltrix::platform {

/// Gives the entry `from` in folder `fromFolder` the name `to` in folder
/// `toFolder`, unless `to` exists (EEXIST). Uses renameat2 with
/// RENAME_NOREPLACE; where the file system lacks that flag, a hard link under
/// the new name and then the removal of the old one. Both names are bare
/// names. False with errno set (EXDEV across file systems) on failure, and
/// then nothing has moved. `linkOnly` takes the link path at once, as on file
/// systems without the flag (for tests).
bool RenameNoReplaceAt(int fromFolder, const std::string& from, int toFolder, const std::string& to,
                       bool linkOnly = false);

}  // namespace veltrix::platform
