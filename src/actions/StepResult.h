#pragma once

// What one step of a run came to, in the words both front ends print: the
// window's "left in place" message and veltrix-cli's skip and fail lines.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/FileRecord.h"
#include "platform/FsResult.h"

namespace veltrix::actions {

using platform::StayReason;

enum class StepOutcome { Done, Skipped, Failed };

struct StepResult {
  StepOutcome outcome = StepOutcome::Done;
  std::string path;
  std::string keeper;  // the copy that stays with the same content ("" for a last copy)
  std::string to;      // Move: the target; Trash: the file in the trash; undo: where it came from
  std::string reason;  // Skipped/Failed: why, as printed
  std::optional<StayReason> stay;  // Skipped: why, as a value
  int error = 0;                   // Failed: the system's error number, when there was one
  std::int64_t bytes = 0;          // Done: bytes freed (or, in a dry run, that would be)
  std::optional<platform::FileStamp> now;  // Done: the file's stamp where it is now, when known
};

/// The words for a reason a file stays: "changed since the scan" (with a
/// list: "changed since the list was read"), "no longer there", "the last
/// remaining copy", "not a duplicate: its contents differ", "already the
/// same file as the kept one", "on another file system than the kept file",
/// "owner, group or permissions differ from the kept file", "its path can't
/// be placed below the target folder", "write-protected", "no longer in the
/// trash", "its name is taken", "nothing to restore".
std::string StayText(StayReason reason, bool fromList = false);

/// A skipped step's result for `path`.
StepResult Stayed(std::string path, StayReason reason, bool fromList = false);

/// The result of a failed operation: a refusal is a skip with its reason,
/// anything else a failure with the system's words (or `fallback`).
StepResult FromError(std::string path, const platform::FsError& error, bool fromList = false);

}  // namespace veltrix::actions
