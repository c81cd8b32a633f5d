#pragma once

// The file operations the file actions run. A scanned file is reached through
// its search folder without following a link below it, and is acted on only
// while it is still the file the scan saw. None of them ever replaces an
// existing file, except WriteFileReplacing, whose caller asked for exactly
// that file. Every operation reports success as a bool and never throws.

#include <string>
#include <string_view>

#include "platform/FileRecord.h"

namespace veltrix::platform {

class FileOperations {
 public:
  virtual ~FileOperations() = default;

  /// True when anything has that name (a dangling link counts: the name is taken).
  virtual bool Exists(const std::string& path) = 0;
  /// True when the entry exists and its owner may not write it (the Linux
  /// counterpart of the read-only attribute).
  virtual bool IsWriteProtected(const std::string& path) = 0;
  /// How the scanned file compares with the scan's record now.
  virtual FileState Check(const ScannedFile& file) = 0;
  /// Removes the scanned file's name, if it is unchanged since the scan.
  /// Never a folder, never recursive.
  virtual bool RemoveFile(const ScannedFile& file) = 0;
  /// Copies the scanned file to `target`, keeping its modification time and
  /// permissions. Fails when `target` exists; never leaves part of a file under
  /// the name `target`.
  virtual bool CopyFile(const ScannedFile& source, const std::string& target) = 0;
  /// Renames the scanned file; fails when `target` exists.
  virtual bool RenameFile(const ScannedFile& source, const std::string& target) = 0;
  /// Moves the scanned file, if it is unchanged since the scan; fails when
  /// `target` exists. Across file systems it copies and then removes the
  /// source; when the source can't be removed the copy is removed again and
  /// the move fails, so there are never two files.
  virtual bool MoveFile(const ScannedFile& source, const std::string& target) = 0;
  /// Writes `content` to `path`: a regular file (or a missing one) through a
  /// temporary file in the same folder that is renamed into place, replacing
  /// a file of that name; a device or FIFO by writing into it. A link that
  /// leads nowhere is refused.
  virtual bool WriteFileReplacing(const std::string& path, std::string_view content) = 0;
};

}  // namespace veltrix::platform
