#pragma once

// Reaching a scanned file again: its search folder as the user named it
// (checked by identity), then its folder by bare names without following a
// link, then the name itself, compared with what the scan saw.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/FileRecord.h"
#include "platform/FsResult.h"
#include "platform/ScannedFiles.h"
#include "platform/posix/FolderHandle.h"

namespace veltrix::platform {

/// A scanned file's folder, open, and its bare name in it.
struct ReachedFile {
  FolderHandle folder;
  std::string folderPath;  // the full path of that folder, ending in "/"
  std::string name;
};

/// Opens the folder of `file` through its search folder. The system's error
/// (for ReachFailure) when the search folder is now another folder (ESTALE),
/// or any folder below it is gone or has become a link.
FsResult<ReachedFile> ReachFolder(const ScannedFile& file);

/// Why a scanned file could not be reached (`error` from ReachFolder): a
/// folder on its way that is gone makes it NoLongerThere; one that became a
/// link, a file or another folder makes it ChangedSinceScan (a skip, not a
/// failure); anything else is the failure itself, `doing` to `path`.
FsError ReachFailure(int error, std::string doing, std::string_view path);

/// The skip for a file whose state is not Unchanged; nullopt when it is.
std::optional<FsError> StateFailure(FileState state, std::string_view path);

/// Compares the entry with the scan's record: Unchanged, Changed or Gone.
FileState StateAt(const ReachedFile& reached, const FileStamp& expected);

/// CheckScanned for many files in one pass (a list being built): each folder
/// is reached once and its handle kept for the files after it. For showing
/// state only; an action reaches its file afresh.
class ScannedFileChecker {
 public:
  FileState Check(const ScannedFile& file);

 private:
  static constexpr std::size_t kKeptFolders = 1024;
  std::unordered_map<std::string, FsResult<ReachedFile>> folders_;
};

/// A record for a file as it is now, for a file the user named directly (a
/// list read back from disk): its own folder stands for the search folder.
std::optional<ScanRecord> RecordNow(const std::string& path);

}  // namespace veltrix::platform
