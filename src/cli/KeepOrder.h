#pragma once

// The command line's "first": the folders are taken in the order they were
// given, so the copy under the folder named first is the one kept. Within one
// search folder the files keep the list's folder-then-name order.

#include <string>
#include <vector>

#include "results/ResultRow.h"

namespace veltrix::cli {

/// The position in `searchFolders` (each ending in "/") of the first folder
/// holding `path`; searchFolders.size() when none does.
std::size_t SearchFolderIndex(const std::string& path, const std::vector<std::string>& searchFolders);

/// Reorders the files of each group (rows of one group are adjacent) by
/// SearchFolderIndex, keeping the order of files under the same folder.
void OrderBySearchFolder(std::vector<results::ResultRow>& rows, const std::vector<std::string>& searchFolders);

}  // namespace veltrix::cli
