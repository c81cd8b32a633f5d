#pragma once

// Turning the Search Folders and Exclude Folders lists into the tables a scan
// walks and skips.

#include <string>
#include <string_view>
#include <vector>

#include "scan/ScanTables.h"

namespace veltrix::scan {

/// The search folders sorted, with every folder dropped that equals, lies
/// inside or contains one already kept: only the outermost folders remain.
/// Comparisons are exact (Linux names are case-sensitive); the sort is bytewise.
std::vector<std::string> BuildEffectiveFolderList(const std::vector<std::string>& searchFolders);

/// True when `folder` (ending in "/") neither equals, nor lies inside, nor
/// contains any folder of `kept`.
bool IsNotNested(std::string_view folder, const std::vector<std::string>& kept);

/// Fills `table` with the folders to walk: with sub-folders on, the outermost
/// ones only (their trees cover the rest); with them off, every search folder,
/// sorted, since each is walked alone. Entries beyond the capacity are dropped.
void BuildSearchFolderTable(const std::vector<std::string>& searchFolders, bool includeSubFolders,
                            FolderTable& table);

/// Fills `table` with the exclude folders, in list order.
void BuildExcludeFolderTable(const std::vector<std::string>& excludeFolders, FolderTable& table);

/// True when the sub-folder `folder` (ending in "/") is an exclude folder or
/// lies inside one. Never asked for the top-level folders.
bool IsExcluded(std::string_view folder, const FolderTable& excludeTable);

}  // namespace veltrix::scan
