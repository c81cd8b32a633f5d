#pragma once

// Reading one folder for the walk: its regular files (with size and inode)
// and its sub-folders, without following symbolic links.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "paths/Formatters.h"

namespace veltrix::scan {

/// Identifies a file or folder on this machine, whatever path reaches it.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct FileIdentityHash {
  std::size_t operator()(const FileIdentity& id) const noexcept {
    return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(id.inode) * 0x9E3779B97F4A7C15ULL ^
                                      static_cast<std::uint64_t>(id.device));
  }
};

struct ListedFile {
  std::string name;
  paths::ByteCount size = 0;
  FileIdentity identity;
  bool readOnly = false;     // the owner's write permission is off
  bool hardLinked = false;   // more than one name leads to this file
};

struct FolderListing {
  FileIdentity identity;                 // of the folder itself
  std::vector<ListedFile> files;         // in name order (bytewise)
  std::vector<std::string> subFolders;   // names, in name order
};

/// Decides, from the name alone, whether a file is worth a stat call.
using NameFilter = std::function<bool(std::string_view name)>;

/// Lists `folder`. Symbolic links are neither followed nor returned; only the
/// folder itself is opened through a link when `followLink` is set (a search
/// folder the user named). Sub-folders are returned only when `wantSubFolders`.
/// Files failing `wantFile` are not examined. On failure returns false with
/// the reason in `error`.
bool ListFolder(const std::string& folder, bool followLink, bool wantSubFolders,
                const NameFilter& wantFile, FolderListing& listing, std::string& error);

}  // namespace veltrix::scan
