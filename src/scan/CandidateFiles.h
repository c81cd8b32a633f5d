#pragma once

// The collected files as one comparing thread opens them: through the scan's
// folder-handle cache, which all threads share, each held to what the walk
// saw (see platform/FolderHandleCache.h). Files that could not be opened are
// noted for the scan to report.

#include <cstddef>
#include <string>
#include <unordered_map>
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/ComparedFile.h"
#include "platform/FolderHandle.h"
#include "platform/FolderHandleCache.h"
#include "platform/FsResult.h"
#include "scan/ScanTables.h"

namespace veltrix::scan {

/// The folders of a FileTable as the cache sees them.
class TableFolders final : public platform::FolderTree {
 public:
  explicit TableFolders(const FileTable& table) : table_(table) {}
  platform::FolderPlace Place(std::uint32_t folder) const override {
    const FolderNode& node = table_.Folder(folder);
    return {node.parent, node.path, node.identity};
  }

 private:
  const FileTable& table_;
};

class CandidateFiles {
 public:
  CandidateFiles(const FileTable& table, platform::FolderHandleCache& folders)
      : folders_(folders), tree_(table) {}
  CandidateFiles(const CandidateFiles&) = delete;
  CandidateFiles& operator=(const CandidateFiles&) = delete;

  /// Opens a file of the table for comparing, never following a link. When
  /// the process is out of file descriptors, half the cached folders are
  /// closed and the open is tried again.
  platform::FsResult<platform::ComparedFile> OpenFile(const FilePath& path);

  /// The stamp of a file of the table now, not following a link.
  platform::FsResult<platform::EntryStamp> StampFile(const FilePath& path);


  /// How many files of the table were opened since the last call (each
  /// counted once however often it was opened).
  std::size_t TakeFilesOpened() {
    std::sort(opened_.begin(), opened_.end());
    const auto count = static_cast<std::size_t>(std::unique(opened_.begin(), opened_.end()) - opened_.begin());
    opened_.clear();  // keeps its room for the next run
    return count;
  }

  /// Notes that a file could not be opened (its place among the paths being
  /// compared, and the system's error), for the scan to report.
  void NoteFailure(std::size_t member, int error) { failures_.emplace_back(member, error); }
  /// The failures noted since the last call.
  std::vector<std::pair<std::size_t, int>> TakeFailures() { return std::exchange(failures_, {}); }

 private:
  platform::FolderHandleCache& folders_;
  TableFolders tree_;
  std::vector<std::pair<std::size_t, int>> failures_;
  // The address of each opened file's name (one per file of the table), with
  // repeats when a file is opened again.
  std::vector<const char*> opened_;
};

/// The volume key of each folder of a FileTable (see platform/VolumeKey.h),
/// asked of the folder's handle once per device. One thread at a time.
class VolumeKeys {
 public:
  VolumeKeys(const FileTable& table, platform::FolderHandleCache& folders)
      : table_(table), folders_(folders), tree_(table) {}
  const std::string& Of(std::uint32_t folder);

 private:
  const FileTable& table_;
  platform::FolderHandleCache& folders_;
  TableFolders tree_;
  std::unordered_map<std::uint64_t, std::string> byDevice_;
};

}  // namespace veltrix::scan
