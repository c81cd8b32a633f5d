#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "results/ResultRow.h"
#include "scan/DuplicateScanner.h"

namespace veltrix::cli {

enum class ListFormat { Text, Json, NullSeparated };

/// The rows of the duplicate list as the window lists them: groups by
/// number, files by folder, then name.
std::vector<results::ResultRow> DuplicateRows(const scan::DuplicateTable& duplicates);

/// Receives the list piece by piece, in order.
using ListSink = std::function<void(std::string_view piece)>;

/// Writes the duplicate list in `format` to `sink` group by group, each
/// group as soon as it is formatted, never holding the whole list; its rows
/// in the window's order (groups by number, files by folder, then name):
/// - Text: the window's export list with "\n" line ends and a final one;
/// - Json: {"accuracy": ..., "groups": [...], "counters": {...},
///   "aborted": bool}: what is known at the start, the groups (as
///   results::DuplicateListJsonGroups writes them), then what is known only
///   at the end;
/// - NullSeparated: results::DuplicateListNullSeparated, group by group.
/// Returns true when a name had to be written in the $'...' form.
bool WriteDuplicateList(const scan::DuplicateTable& duplicates, const scan::ScanOutcome& outcome,
                        ListFormat format, const ListSink& sink);

}  // namespace veltrix::cli
