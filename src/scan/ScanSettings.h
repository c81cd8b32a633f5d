#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scan/Accuracy.h"

namespace veltrix::scan {

class ContentStage;
class ContentCache;

/// The accuracy levels the window and the command line offer.
inline constexpr Accuracy kAccuracyLow = Accuracy::Samples(50);
inline constexpr Accuracy kAccuracyModerate = Accuracy::Samples(5000);
inline constexpr Accuracy kAccuracyHigh = Accuracy::Samples(30000);
inline constexpr Accuracy kAccuracyExact = Accuracy::Exact();

/// Room in the window's FileTable and DuplicateTable; its walk never collects
/// more files.
inline constexpr int kTableCapacity = 900002;
/// A table without a file limit of its own (the command line's): memory is the limit.
inline constexpr std::size_t kNoFileLimit = SIZE_MAX;
/// Room in SearchFolderTable and ExcludeFolderTable as the window's lists
/// allow; a request may ask for more.
inline constexpr int kFolderTableCapacity = 102;

/// The settings a scan takes its own copy of when it starts.
struct ScanSettings {
  int maxResults = 50000;        // 0: no limit of the user's (the table's capacity, if any, still holds)
  Accuracy accuracy = kAccuracyLow;
  bool crashProtection = true;   // yield to the event loop during the scan
  bool searchZeroByte = false;   // empty files can form a group
  bool searchHidden = false;     // names beginning with "." are collected and walked
  bool searchReadOnly = false;   // files without the owner's write permission are collected
  std::int64_t minSize = 0;      // files smaller than this many bytes are left out; 0: none
};

/// Filters only the command line offers; each one left unset leaves nothing out.
struct FileFilters {
  std::optional<std::int64_t> maxSize;     // files larger than this many bytes are left out; nullopt: none
  std::vector<std::string> names;          // fnmatch patterns a file name must match one of; empty: any name
  std::vector<std::string> excludeNames;   // fnmatch patterns whose matching file names are left out
  bool oneFileSystem = false;              // sub-folders on another file system than their search folder are not walked
};

/// What the walk left out on purpose, by reason (not what it failed to read).
struct LeftOutCounts {
  std::int64_t hiddenFiles = 0;
  std::int64_t hiddenFolders = 0;
  std::int64_t readOnlyFiles = 0;
  std::int64_t emptyFiles = 0;
  std::int64_t smallerFiles = 0;       // below minSize
  std::int64_t largerFiles = 0;        // above maxSize
  std::int64_t unmatchedNames = 0;     // matching none of `names`
  std::int64_t excludedNames = 0;      // matching one of `excludeNames`
  std::int64_t otherFileSystems = 0;   // folders not walked for oneFileSystem

  bool operator==(const LeftOutCounts&) const = default;
};

/// Everything a scan needs to know, taken from Step 1 and the settings.
struct ScanRequest {
  std::vector<std::string> searchFolders;   // as in the Search Folders list, each ending in "/"
  std::vector<std::string> excludeFolders;  // as in the Exclude Folders list, each ending in "/"
  bool includeSubFolders = false;
  int formatCategory = 0;                   // lgFormat, 0 to 9
  ScanSettings settings;
  FileFilters filters;
  int readingThreads = 0;                   // threads reading folders and files: 0 for one per core
  /// For tests: called with each folder's path just before the walk opens it,
  /// so a test can change the tree at exactly that moment.
  std::function<void(std::string_view folder)> beforeFolderOpen;
  /// Room in each folder table for this scan: the command line sizes it for
  /// the folders it was given, the window keeps the default.
  std::size_t folderTableCapacity = kFolderTableCapacity;
  /// What groups the collected files: null for the byte comparison, else
  /// another comparison (similar pictures), which must outlive the scan.
  ContentStage* contentStage = nullptr;
  /// Digests kept between scans (used at Exact); null for none.
  ContentCache* cache = nullptr;
};

}  // namespace veltrix::scan
