#pragma once

#include <string>
#include <string_view>

#include "platform/FileRecord.h"
#include "platform/FsResult.h"

namespace veltrix::platform {

/// Where a trashed file lies: its path in the trash's files/ folder and its
/// stamp there (a rename keeps everything but the ctime).
struct TrashedFile {
  std::string path;
  FileStamp stamp;
};

/// The desktop's wastebasket (the freedesktop.org trash on Linux).
class Trash {
 public:
  virtual ~Trash() = default;

  /// Moves one scanned file into the trash, provided it is still the file the
  /// scan saw. Its entry takes the file's own name when free, then a few
  /// numbered names, then a name made with `token` (the caller's random tag,
  /// recorded before the act) that can't collide, the extension kept; so a
  /// trash never runs out of names. A file found changed or gone (also in a
  /// race at the moment of the move) stays with StayReason ChangedSinceScan or
  /// NoLongerThere.
  virtual FsResult<TrashedFile> MoveToTrash(const ScannedFile& file, std::string_view token) = 0;

  /// Puts the trashed file at `trashedPath` back at `originalPath`, only while
  /// that entry is still the file `stamp` describes (device, inode, size,
  /// mtime) and never over anything at `originalPath` (NameTaken); then
  /// removes its .trashinfo. An entry no longer in the trash: NotInTrash.
  virtual FsResult<FileStamp> RestoreFromTrash(const std::string& trashedPath, const FileStamp& stamp,
                                               const std::string& originalPath) = 0;
};

}  // namespace veltrix::platform
