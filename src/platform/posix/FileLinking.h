#pragma once

// Turning a duplicate into the kept file without losing its name: a hard link
// (the name then points at the keeper's inode) or shared extents (the
// kernel's FIDEDUPERANGE, which compares the bytes itself); and the way back
// from a hard link, a name given its own copy again. All reach the files
// through their folders' handles and act only on the files the records
// describe.

#include <string>
#include <string_view>

#include "platform/FileOperations.h"

namespace veltrix::platform {

/// Makes the duplicate's name a hard link to the keeper: a link under
/// ".veltrix-linking-TOKEN" in the duplicate's folder, swapped with the
/// duplicate's name (RENAME_EXCHANGE); what was swapped out must be the
/// scanned duplicate (device, inode, size, mtime) and is then removed, or the
/// names are swapped back. With `dryRun`, only the refusals are checked.
FsResult<LinkDone> LinkToKeeper(const ScannedFile& duplicate, const ScannedFile& keeper, bool dryRun,
                                std::string_view token);

/// Shares the keeper's extents with the duplicate (FIDEDUPERANGE, over the
/// whole file, call after call, each status checked). The duplicate is opened
/// for writing. On a file system without it, EOPNOTSUPP, and nothing is
/// changed. A dry run checks the refusals and asks the kernel to share
/// nothing, which tells whether it could.
FsResult<LinkDone> ShareKeepersExtents(const ScannedFile& duplicate, const ScannedFile& keeper, bool dryRun);

/// While the name `path` is a link to the file `linkedTo` describes (device,
/// inode, size), writes a copy of its content under ".veltrix-copying-TOKEN"
/// beside it with `attributes` (owner, permissions, times), flushed, and
/// swaps it with the name (RENAME_EXCHANGE); what was swapped out must be
/// the linked-to file, and its extra name then goes. The stamp of `path` after.
FsResult<FileStamp> GiveOwnCopy(const std::string& path, const FileStamp& linkedTo, const FileAttributes& attributes,
                                std::string_view token);

}  // namespace veltrix::platform
