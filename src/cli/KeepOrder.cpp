/*
 * Puts each group's files in the order of the search folders that hold them, by plain prefix
 * matching. A path under no folder gets index size() and sorts last.
 */
#include "cli/KeepOrder.h"

#include <algorithm>

namespace veltrix::cli {

std::size_t SearchFolderIndex(const std::string& path, const std::vector<std::string>& searchFolders) {
  for (std::size_t i = 0; i < searchFolders.size(); ++i) {
    // With the trailing "/", "/data/" does not take "/database/x". For example, with folders
    // {"/b/", "/a/"}, the file /b/x sorts before /a/x.
    if (path.compare(0, searchFolders[i].size(), searchFolders[i]) == 0) return i;
  }
  return searchFolders.size();
}

void OrderBySearchFolder(std::vector<results::ResultRow>& rows, const std::vector<std::string>& searchFolders) {
  auto begin = rows.begin();
  while (begin != rows.end()) {
    // A group ends at the first row with another group number, so each group's rows must be
    // adjacent.
    const auto end = std::find_if(begin, rows.end(), [&](const results::ResultRow& row) { return row.group != begin->group; });
    std::stable_sort(begin, end, [&](const results::ResultRow& a, const results::ResultRow& b) {
      return SearchFolderIndex(a.fullPath, searchFolders) < SearchFolderIndex(b.fullPath, searchFolders);
    });
    begin = end;
  }
}

}  // namespace veltrix::cli
