#pragma once

#include <string>

#include "scan/DuplicateScanner.h"

namespace veltrix::cli {

/// The duplicate list in the export format with "\n" line ends: each group
/// introduced by an empty line (two before any group but "0"), a "Duplicate
/// Group: " header, then its files indented by four spaces, in folder order,
/// then name order. Paths are written as their exact bytes.
std::string DuplicateListText(const scan::DuplicateTable& duplicates);

/// The groups (number, size in bytes, files) and the final counters as JSON.
/// Bytes of a path that are not valid UTF-8 show as U+FFFD.
std::string DuplicateListJson(const scan::DuplicateTable& duplicates,
                              const scan::ScanOutcome& outcome);

}  // namespace veltrix::cli
