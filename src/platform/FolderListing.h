#pragma once

// Reading one open folder for the walk of a scan: its regular files (with
// what the walk needs to know of each) and its sub-folders, without following
// links. Implemented in src/platform/posix.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileRecord.h"
#include "platform/FolderHandle.h"
#include "platform/FsResult.h"

namespace veltrix::platform {

struct ListedFile {
  std::uint32_t nameAt = 0;      // where its name is in the listing's `names`
  std::uint32_t nameLength = 0;
  platform::FileStamp stamp;
  bool readOnly = false;     // the owner's write permission is off
  bool hardLinked = false;   // more than one name leads to this file
};

struct ListedFolder {
  std::uint32_t nameAt = 0;      // where its name is in the listing's `names`
  std::uint32_t nameLength = 0;
  FileIdentity identity;
};

struct FolderListing {
  std::vector<ListedFile> files;          // in name order (bytewise)
  std::string names;                      // the names of both, one after another
  std::vector<ListedFolder> subFolders;   // in name order
  /// Entries that could not be examined (a folder that can be listed but not
  /// entered gives EACCES for each), and the first such error.
  std::size_t unexamined = 0;
  int unexaminedError = 0;

  std::string_view Name(const ListedFile& file) const { return {names.data() + file.nameAt, file.nameLength}; }
  std::string_view Name(const ListedFolder& folder) const {
    return {names.data() + folder.nameAt, folder.nameLength};
  }
};

/// Decides, from the name alone, whether a file is worth a stat call.
using NameFilter = std::function<bool(std::string_view name)>;

/// Lists the open folder from its start (it stays open; only its read
/// position moves). Symbolic links are neither followed nor returned.
/// Sub-folders are returned only when `wantSubFolders`. Files failing
/// `wantFile` are not examined. The system's error when the folder can't be
/// read; `listing` is then empty.
FsStatus ListFolder(const FolderHandle& folder, bool wantSubFolders, const NameFilter& wantFile,
                    FolderListing& listing);

}  // namespace veltrix::platform
