#pragma once

// The file operations the file actions run. A scanned file is reached through
// its search folder without following a link below it, and is acted on only
// while it is still the file the scan saw. None of them ever replaces an
// existing file, except WriteFileReplacing, whose caller asked for exactly
// that file. Nothing throws.
//
// The operations that take a `token` (a random tag the caller recorded in the
// journal before the act) name every short-lived entry they make with it, so
// that after a crash each can be found and resolved:
//   ".veltrix-removing-TOKEN"  a file's name claimed before it is removed
//   ".veltrix-copying-TOKEN"   a copy being written (a move across file
//                              systems, or a hard link given its own copy back)
//   ".veltrix-linking-TOKEN"   a link to the kept file before it is swapped in
// A token is 1 to 64 letters, digits, "-" or "_"; any other is refused
// (EINVAL). An act given no token (one no journal announced) takes a fresh
// random tag.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/FileRecord.h"
#include "platform/FsResult.h"

namespace veltrix::platform {

/// A regular file's owner, permissions and times, as a hard link's undo
/// gives them back to the name's own copy.
struct FileAttributes {
  std::uint32_t mode = 0;  // permission bits
  std::uint32_t uid = 0;
  std::uint32_t gid = 0;
  std::int64_t atimeNs = 0;
  std::int64_t mtimeNs = 0;
};

/// What a hard link or shared extents did.
struct LinkDone {
  std::int64_t bytesFreed = 0;
  /// The kept file as it is afterwards (a new link changes its ctime).
  std::optional<FileStamp> keeperNow;
  /// The duplicate's name as it is afterwards.
  std::optional<FileStamp> duplicateNow;
  /// The duplicate's attributes before (for an undo of a hard link).
  FileAttributes before;
};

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
  /// A record for the file at `path` as it is now, its own folder standing
  /// for the search folder; nothing when there is no regular file there.
  virtual std::optional<ScanRecord> RecordNow(const std::string& path) = 0;

  /// Removes the scanned file's name, if it is unchanged since the scan: the
  /// name is claimed first (".veltrix-removing-TOKEN"), what the claim took
  /// is checked, then removed. Never a folder, never recursive.
  virtual FsStatus RemoveFile(const ScannedFile& file, std::string_view token) = 0;
  /// Copies the scanned file to `target`, keeping its modification time and
  /// permissions. Fails when `target` exists; never leaves part of a file under
  /// the name `target`.
  virtual bool CopyFile(const ScannedFile& source, const std::string& target) = 0;
  /// Renames the scanned file; fails when `target` exists.
  virtual bool RenameFile(const ScannedFile& source, const std::string& target) = 0;
  /// Moves the scanned file, if it is unchanged since the scan; `target`'s
  /// folder must exist, and a taken `target` is refused (EEXIST). Across file
  /// systems it copies (".veltrix-copying-TOKEN" in the target folder, put in
  /// place when complete) and then removes the source as RemoveFile does;
  /// when the source can't be removed the copy goes again and the move
  /// fails, so there are never two files. The stamp of the file at `target`.
  virtual FsResult<FileStamp> MoveFile(const ScannedFile& source, const std::string& target,
                                       std::string_view token) = 0;

  /// Makes the duplicate's name a hard link to the keeper (a link under
  /// ".veltrix-linking-TOKEN" swapped with the duplicate's name). With
  /// `dryRun`, only the refusals are checked.
  virtual FsResult<LinkDone> ReplaceWithHardLink(const ScannedFile& duplicate, const ScannedFile& keeper,
                                                 bool dryRun, std::string_view token) = 0;
  /// Shares the keeper's extents with the duplicate (FIDEDUPERANGE).
  virtual FsResult<LinkDone> ShareExtents(const ScannedFile& duplicate, const ScannedFile& keeper,
                                          bool dryRun) = 0;
  /// The undo of a hard link: while the name `path` is still a link to the
  /// file `linkedTo` describes (device, inode, size), gives it its own copy
  /// of the content again with `attributes`, written under
  /// ".veltrix-copying-TOKEN" beside it and swapped in. The name's stamp after.
  virtual FsResult<FileStamp> RestoreOwnCopy(const std::string& path, const FileStamp& linkedTo,
                                             const FileAttributes& attributes, std::string_view token) = 0;

  /// Writes `content` to `path`: a regular file (or a missing one) through a
  /// temporary file in the same folder that is renamed into place, replacing
  /// a file of that name; a device or FIFO by writing into it. A link that
  /// leads nowhere is refused.
  virtual bool WriteFileReplacing(const std::string& path, std::string_view content) = 0;
};

}  // namespace veltrix::platform
