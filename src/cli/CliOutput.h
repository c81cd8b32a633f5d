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

/// The rows of the duplicate list as the window lists them: groups by
/// number, files by folder, then name.
std::vector<results::ResultRow> DuplicateRows(const scan::DuplicateTable& duplicates);

/// The duplicate list in `format`, its rows in the window's order (groups by
/// number, files by folder, then name):
/// - Text: the window's export list with "\n" line ends and a final one;
/// - Json: {"groups": [...], "counters": {...}, "aborted": bool}, the groups
///   as results::DuplicateListJsonGroups writes them;
/// - NullSeparated: results::DuplicateListNullSeparated.
ListOutput DuplicateListOutput(const scan::DuplicateTable& duplicates,
                               const scan::ScanOutcome& outcome, ListFormat format);

}  // namespace veltrix::cli
