/*
 * SameContentNow answers whether two scanned files match now by rebuilding each file's place in a
 * fresh two-entry FileTable, from its search folder down to its name. It then runs the scan's
 * exact comparison on the two table paths. Cheaper tests come first: sizes must agree and both
 * files must still be unchanged.
 */
#include "scan/ContentCheck.h"

#include <string_view>

#include "platform/FolderHandleCache.h"
#include "platform/ScannedFiles.h"
#include "scan/CandidateFiles.h"
#include "scan/ScanTables.h"

namespace veltrix::scan {
namespace {

/// Adds the file to `table` as the walk would have: its search folder, each
/// folder below it, then the file itself.
bool AddAsScanned(FileTable& table, const platform::ScannedFile& file) {
  const std::string_view path = file.path;
  const std::size_t slash = path.rfind('/');
  // Also rejects a root that reaches past the file's own folder, so the substring below is never
  // negative.
  if (!file.record.known() || slash == std::string_view::npos || slash + 1 < file.record.rootLength) {
    return false;
  }
  std::uint32_t folder = table.AddRoot(path.substr(0, file.record.rootLength));
  table.SetFolderIdentity(folder, file.record.root);
  // Example: "/a/b/c/f" with rootLength 3 gives "b/c/", adding folders b then c.
  std::string_view below = path.substr(file.record.rootLength, slash + 1 - file.record.rootLength);
  while (!below.empty()) {
    const std::size_t next = below.find('/');
    folder = table.AddFolder(folder, below.substr(0, next), {});
    // below always ends in '/', so next is never npos here.
    below.remove_prefix(next + 1);
  }
  return table.Add(folder, path.substr(slash + 1), file.record.stamp);
}

}  // namespace

std::optional<bool> SameContentNow(const platform::ScannedFile& a, const platform::ScannedFile& b,
                                   const KeepGoing& keepGoing) {
  // Differing sizes settle it without opening either file.
  if (a.record.stamp.size != b.record.stamp.size) return false;
  if (platform::CheckScanned(a) != platform::FileState::Unchanged ||
      platform::CheckScanned(b) != platform::FileState::Unchanged) {
    return false;
  }
  FileTable table(2);
  if (!AddAsScanned(table, a) || !AddAsScanned(table, b)) return false;
  platform::FolderHandleCache cache;
  CandidateFiles folders(table, cache);
  const std::vector<FilePath> paths{table.Path(0), table.Path(1)};
  const auto classes = ExactMatchClasses(folders, paths, a.record.stamp.size, keepGoing);
  if (!classes) return std::nullopt;
  // With only two paths, any class must hold both.
  return !classes->empty();
}

}  // namespace veltrix::scan
