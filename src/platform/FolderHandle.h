#pragma once

// Folders reached through handles. A folder the user named is opened as named
// (a link there is followed, once); everything below it is reached by bare
// names relative to an open folder, never following a link, and each open is
// checked against the identity the caller expects. Implemented in
// src/platform/posix.

#include <string>
#include <string_view>

#include "paths/PathHelpers.h"
#include "platform/FileDescriptor.h"
#include "platform/FileRecord.h"
#include "platform/FsResult.h"

namespace veltrix::platform {

/// An open folder and its identity. Movable, owns its descriptor.
class FolderHandle {
 public:
  FolderHandle() = default;
  FolderHandle(FileDescriptor fd, FileIdentity identity) : fd_(std::move(fd)), identity_(identity) {}

  /// Opens a folder the user named (a search folder, a target folder). A link
  /// in the path is followed. ENOTDIR for anything but a folder.
  static FsResult<FolderHandle> Open(const std::string& path);

  /// Opens the sub-folder `name` (a bare name, never "." or "..") without
  /// following a link (a link fails with ENOTDIR or ELOOP). When `expected`
  /// is known, a folder of another identity fails with ESTALE.
  FsResult<FolderHandle> Child(std::string_view name, FileIdentity expected = {}) const;

  /// Opens `relative` ("a/b/" or "a/b", "" for this folder itself) below this
  /// folder, by bare names, never following a link and never leaving this
  /// folder. When `expected` is known, the folder reached must have that
  /// identity (ESTALE otherwise).
  FsResult<FolderHandle> Beneath(std::string_view relative, FileIdentity expected = {}) const;

  int fd() const { return fd_.get(); }
  bool valid() const { return fd_.valid(); }
  const FileIdentity& identity() const { return identity_; }

 private:
  FileDescriptor fd_;
  FileIdentity identity_;
};

/// What the entry `name` (a bare name) of `folder` is now, not following a
/// link: its stamp, and whether it is a regular file.
struct EntryStamp {
  FileStamp stamp;
  bool regular = false;
};

/// The stamp of the entry `name` of `folder`; the system's error (ENOENT:
/// nothing of that name, EINVAL: not a bare name) when it can't be had.
FsResult<EntryStamp> StampAt(const FolderHandle& folder, std::string_view name);

using paths::IsBareName;

}  // namespace veltrix::platform
