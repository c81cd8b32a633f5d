#pragma once

// Folders reached through handles. A folder the user named is opened as named
// (a link there is followed, once); everything below it is reached by bare
// names relative to an open folder, never following a link, and each open is
// checked against the identity the caller expects.

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

#include "paths/PathHelpers.h"
#include "platform/FileRecord.h"
#include "platform/FsResult.h"
#include "platform/FileDescriptor.h"

namespace veltrix::platform {

FileStamp StampOf(const struct stat& st);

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

  /// Open, Child and Beneath in the older form: an invalid handle with errno
  /// set on failure. Kept for the scan's walk and its cache of folder handles
  /// until they reach folders through the platform's interface; new code
  /// takes the FsResult forms.
  static FolderHandle OpenNamed(const std::string& path);
  FolderHandle OpenChild(std::string_view name, FileIdentity expected = {}) const;
  FolderHandle OpenBeneath(std::string_view relative, FileIdentity expected = {}) const;

  int fd() const { return fd_.get(); }
  bool valid() const { return fd_.valid(); }
  const FileIdentity& identity() const { return identity_; }

 private:
  FileDescriptor fd_;
  FileIdentity identity_;
};

/// The stamp of the entry `name` in `folder`, not following a link; nullopt
/// with errno set when there is nothing of that name.
std::optional<struct stat> StatAt(int folder, std::string_view name);

/// The kernel's openat2 of `relative` confined below `folder`, with no link
/// at any step; -1 with errno set, ENOSYS where the kernel (or a seccomp
/// filter) lacks it.
int OpenConfined(int folder, const char* relative, int flags);

using paths::IsBareName;

}  // namespace veltrix::platform
