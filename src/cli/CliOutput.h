#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "results/ResultRow.h"
#include "scan/DuplicateScanner.h"

namespace veltrix::cli {

enum class ListFormat { Text, Json, NullSeparated };

/// The layout of the --json document; raised when a key changes meaning or goes.
inline constexpr int kJsonSchema = 1;

/// The rows of the duplicate list: groups by number, and in each group the
/// files in the order of the search folders given (see KeepOrder.h), then by
/// folder, then name.
std::vector<results::ResultRow> DuplicateRows(const scan::DuplicateTable& duplicates,
                                              const std::vector<std::string>& searchFolders);

/// Receives the list piece by piece, in order.
using ListSink = std::function<void(std::string_view piece)>;

/// Writes the duplicate list in `format` to `sink` group by group, each
/// group as soon as it is formatted, never holding the whole list; its rows
/// as DuplicateRows orders them:
/// - Text: the window's export list with "\n" line ends and a final one;
/// - Json: {"schema": 1, "accuracy": ..., "groups": [...], "counters": {...,
///   "left_out": {...}}, "truncated": bool, "aborted": bool}: what is known at
///   the start, the groups (as results::DuplicateListJsonGroups writes them),
///   then what is known only at the end;
/// - NullSeparated: results::DuplicateListNullSeparated, group by group.
/// Returns true when a name had to be written in the $'...' form.
bool WriteDuplicateList(const scan::DuplicateTable& duplicates, const std::vector<std::string>& searchFolders,
                        const scan::ScanOutcome& outcome, ListFormat format, const ListSink& sink);

/// --cache-stats: what the content cache holds and how the last scan used
/// it, on standard output. The exit status.
int PrintCacheFigures();

}  // namespace veltrix::cli
