/*
 * Builds the search and exclude folder tables from the user's lists, each path first given a
 * trailing separator. With sub-folders included, nested search folders are dropped so every tree
 * is walked once; without them, only exact duplicates go. Filling stops at the first folder a
 * table refuses.
 */
#include "scan/FolderTables.h"

#include <algorithm>

#include "paths/PathHelpers.h"

namespace veltrix::scan {

bool IsNotNested(std::string_view folder, const std::vector<std::string>& kept) {
  return std::none_of(kept.begin(), kept.end(), [&](const std::string& other) {
    return paths::IsSameOrInside(folder, other) || paths::IsSameOrInside(other, folder);
  });
}

// Example: "/a/b", "/a" and "/c" sort to "/a/", "/a/b/", "/c/"; "/a/b/" lies inside the kept "/a/"
// and is dropped, leaving "/a/" and "/c/".
std::vector<std::string> BuildEffectiveFolderList(const std::vector<std::string>& searchFolders) {
  std::vector<std::string> sorted;
  sorted.reserve(searchFolders.size());
  for (const std::string& folder : searchFolders) sorted.push_back(paths::AddBackslash(folder));
  std::sort(sorted.begin(), sorted.end());
  // In sorted order a containing folder comes before the folders inside it.
  std::vector<std::string> kept;
  for (std::string& folder : sorted) {
    if (IsNotNested(folder, kept)) kept.push_back(std::move(folder));
  }
  return kept;
}

void BuildSearchFolderTable(const std::vector<std::string>& searchFolders, bool includeSubFolders,
                            FolderTable& table) {
  table.Clear();
  std::vector<std::string> folders;
  if (includeSubFolders) {
    folders = BuildEffectiveFolderList(searchFolders);
  } else {
    for (const std::string& folder : searchFolders) folders.push_back(paths::AddBackslash(folder));
    std::sort(folders.begin(), folders.end());
    // unique removes only adjacent equal paths, which the sort above brings together.
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  }
  for (std::string& folder : folders) {
    if (!table.Add(std::move(folder))) break;
  }
}

void BuildExcludeFolderTable(const std::vector<std::string>& excludeFolders, FolderTable& table) {
  table.Clear();
  for (const std::string& folder : excludeFolders) {
    if (!table.Add(paths::AddBackslash(folder))) break;
  }
}

// Only containment by an exclude folder counts: a folder that holds one is still walked.
bool IsExcluded(std::string_view folder, const FolderTable& excludeTable) {
  const auto& excluded = excludeTable.folders();
  return std::any_of(excluded.begin(), excluded.end(), [&](const std::string& exclude) {
    return paths::IsSameOrInside(folder, exclude);
  });
}

}  // namespace veltrix::scan
