#pragma once

// Turning a duplicate into the kept file without losing its name: a hard link
// (the name then points at the keeper's inode) or shared extents (the
// kernel's FIDEDUPERANGE, which compares the bytes itself). Both reach the
// files through their folders' handles and act only on the files the records
// describe.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/FileRecord.h"

namespace veltrix::actions {

/// Why a link was not attempted; nothing was changed.
enum class LinkRefusal {
  Gone,              // either name leads nowhere now
  Changed,           // either file is not what its record says
  SameFile,          // the two names already share an inode
  OtherFileSystem,   // a hard link can't cross file systems
  OtherOwnerOrMode,  // owner, group or permission bits differ
};

struct LinkOutcome {
  bool done = false;
  std::optional<LinkRefusal> refused;
  std::string error;  // when it was tried and failed; nothing changed either
  std::int64_t bytesFreed = 0;
  /// The keeper as it is afterwards (a new link changes its ctime).
  std::optional<platform::FileStamp> keeperNow;
};

/// Makes the duplicate's name a hard link to the keeper: a link under a
/// temporary name in the duplicate's folder, swapped with the duplicate's
/// name (RENAME_EXCHANGE); what was swapped out must be the scanned
/// duplicate (device, inode, size, mtime) and is then removed, or the names
/// are swapped back. With `dryRun`, only the refusals are checked.
LinkOutcome ReplaceWithHardLink(const platform::ScannedFile& duplicate, const platform::ScannedFile& keeper,
                                bool dryRun);

/// Shares the keeper's extents with the duplicate (FIDEDUPERANGE, over the
/// whole file, call after call, each status checked). The duplicate is opened
/// for writing. On a file system without it, an error saying so, and nothing
/// is changed. A dry run checks the refusals and asks the kernel to share
/// nothing, which tells whether it could.
LinkOutcome ShareExtents(const platform::ScannedFile& duplicate, const platform::ScannedFile& keeper,
                         bool dryRun);

}  // namespace veltrix::actions
