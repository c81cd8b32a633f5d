#pragma once

#include <atomic>

#include <vector>

#include "cli/CliOptions.h"
#include "scan/DuplicateScanner.h"

namespace veltrix::cli {

class CliProgress;

/// Resolves the scan's groups with the action of `options`; returns the exit
/// status (0 all done, 1 some skipped or failed, 130 stopped by `stop`).
int ResolveScannedGroups(const CliOptions& options, const scan::DuplicateTable& duplicates,
                         CliProgress& progress, const std::atomic<bool>& stop);

/// The same for groups of similar pictures: each group keeps its reference
/// picture, and a file goes only while that picture stays, unchanged, with
/// at least as many pixels.
int ResolveSimilarPictures(const CliOptions& options, const scan::DuplicateTable& duplicates, CliProgress& progress,
                           const std::atomic<bool>& stop);

/// --undo, --runs or --recover; the exit status.
int RunJournalCommand(const CliOptions& options, CliProgress& progress, const std::atomic<bool>& stop);

/// The same for the groups of the list named by --from; 2 (one line on
/// stderr, nothing done) when it can't be read or is malformed.
int ResolveListedGroups(const CliOptions& options, CliProgress& progress, const std::atomic<bool>& stop);

}  // namespace veltrix::cli
