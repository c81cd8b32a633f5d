#pragma once

#include <string>

#include "scan/DuplicateScanner.h"

namespace veltrix::cli {

/// The duplicate list exactly as the window exports it, with "\n" line ends
/// and a final one: the rows in the window's order (groups by number, files by
/// folder, then name), each group under a "Duplicate Group: " header. Paths
/// are written as their exact bytes.
std::string DuplicateListText(const scan::DuplicateTable& duplicates);

/// The groups (number, size in bytes, files) and the final counters as JSON.
/// Bytes of a path that are not valid UTF-8 show as U+FFFD.
std::string DuplicateListJson(const scan::DuplicateTable& duplicates,
                              const scan::ScanOutcome& outcome);

}  // namespace veltrix::cli
