#pragma once

// Step 3 shown again: the rows are checked against the disk as a new build
// checks them, so a file moved, removed or changed since the scan never shows
// as a normal, unresolved duplicate.

#include <cstddef>
#include <functional>

#include "platform/FileRecord.h"
#include "results/ResultRow.h"

namespace veltrix::platform {
class Yielder;
}

namespace veltrix::results {

using FileCheck = std::function<platform::FileState(const platform::ScannedFile&)>;

/// Resolves every unresolved row whose file is no longer as the scan saw it
/// (rows without the scan's record can't be checked and are left alone);
/// then a group left with one unresolved row, whatever removed the others,
/// is resolved whole (MarkLoneSurvivors): its file has no copy left. Check
/// marks are not touched.
/// Yields after each row. Returns how many rows became resolved.
std::size_t RecheckRows(ResultList& list, const FileCheck& checkFile, platform::Yielder& yielder);

}  // namespace veltrix::results
