#pragma once

// Removing the scanned files of rows (trash, delete, move) with the checks
// that keep a copy of everything: each file must be unchanged since the scan
// and leave a copy with the same content behind, or the user must agree to
// remove a last copy. Each removal is written to the action log.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "actions/RemovalCheck.h"
#include "platform/FileRecord.h"
#include "results/Step3Surface.h"

namespace veltrix::actions {

struct ActionContext;

/// Removes one file from its place; where it went ("" for a delete), or
/// nullopt when it failed (and stays where it was).
using RemoveAct = std::function<std::optional<std::string>(const platform::ScannedFile& file)>;

struct RemovalKind {
  std::string_view logAction;  // "trash", "delete" or "move"
  results::Banner banner;
};

struct SkippedFile {
  std::string path;
  SkipReason reason;
};

struct RemovalReport {
  std::size_t done = 0;
  std::vector<SkippedFile> skipped;
};

/// "N of the selected files are the last remaining copies of their contents.
/// Remove them anyway?"
std::string LastCopyQuestion(std::size_t count);

/// The message naming up to five skipped files with their reasons, and how
/// many more there were; "" when nothing was skipped.
std::string SkippedFilesMessage(const std::vector<SkippedFile>& skipped);

/// Every checked, unresolved row, in grid order: checks them all first (the
/// list bar shows the rows; comparisons yield), asks once when any is a last
/// copy (No skips those files), then acts row by row, checking each file
/// again just before its act. A skipped row stays as it was.
RemovalReport RemoveCheckedRows(ActionContext& context, const RemovalKind& kind,
                                std::size_t maximum, const RemoveAct& act);

/// The same for the focused row alone; every other member of its group may
/// be its keeper. False when nothing was removed; `skipped` then tells why,
/// when it was a check that held it back.
bool RemoveFocusedRow(ActionContext& context, const RemovalKind& kind, const RemoveAct& act,
                      std::optional<SkippedFile>& skipped);

}  // namespace veltrix::actions
