#pragma once

#include <string>
#include <vector>

#include "results/ResultRow.h"
#include "scan/DuplicateScanner.h"

namespace veltrix::cli {

enum class ListFormat { Text, Json, NullSeparated };

/// The list veltrix-cli prints, and whether a name in it had to be quoted.
struct ListOutput {
  std::string text;
  bool quotedNames = false;
};

/// The layout of the --json document; raised when a key changes meaning or goes.
inline constexpr int kJsonSchema = 1;

/// The rows of the duplicate list: groups by number, and in each group the
/// files in the order of the search folders given (see KeepOrder.h), then by
/// folder, then name.
std::vector<results::ResultRow> DuplicateRows(const scan::DuplicateTable& duplicates,
                                              const std::vector<std::string>& searchFolders);

/// The duplicate list in `format`, its rows as DuplicateRows orders them:
/// - Text: the window's export list with "\n" line ends and a final one;
/// - Json: {"schema": 1, "accuracy": ..., "groups": [...], "counters": {...,
///   "left_out": {...}}, "truncated": bool, "aborted": bool}, the groups as
///   results::DuplicateListJsonGroups writes them;
/// - NullSeparated: results::DuplicateListNullSeparated.
ListOutput DuplicateListOutput(const scan::DuplicateTable& duplicates, const std::vector<std::string>& searchFolders,
                               const scan::ScanOutcome& outcome, ListFormat format);

}  // namespace veltrix::cli
