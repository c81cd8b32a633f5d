#pragma once

// The walk: visits the search folders breadth first and collects the
// matching files into the FileTable.

#include <functional>
#include <string>
#include <vector>

#include "platform/FolderHandleCache.h"
#include "scan/ScanPacer.h"
#include "scan/ScanSettings.h"
#include "scan/ScanTables.h"

namespace veltrix::scan {

struct WalkSetup {
  const FolderTable* searchFolders = nullptr;
  const FolderTable* excludeFolders = nullptr;
  bool includeSubFolders = false;
  std::vector<std::string> patterns;  // upper-cased; an empty list matches nothing
  bool searchHidden = false;
  bool searchReadOnly = false;
  bool searchZeroByte = false;        // only counts: empty files are collected either way
  std::int64_t minSize = 0;
  FileFilters filters;
  int maxResults = 0;                 // 0: until the table is full
  int threads = 0;                    // threads listing folders: 0 for one per core (at most 4)
  /// Where the folders listed are kept open for the comparison (numbered as
  /// the table's folders), and reached from; null to close each after listing.
  platform::FolderHandleCache* folders = nullptr;
  /// For tests: called with each folder's index just before it is opened.
  std::function<void(std::string_view folder)> beforeOpen;
};

enum class WalkEnd {
  Complete,     // every queued folder was visited
  MaxResults,   // the Max Results setting was reached
  TableFull,    // the table's capacity was reached
  Stopped,      // the user confirmed the stop question
};

/// Fills `files` and returns how the walk ended. A search folder is opened as
/// named (a link there is followed); below it every folder is reached by its
/// bare name from an open folder, never through a link, and must be the
/// folder its parent listed. Every folder is visited at most once, and a
/// second name of an already collected file (a hard link) is skipped, so the
/// walk always ends and no file is collected twice. A folder is excluded when
/// its path lies in an exclude folder or it is an exclude folder under another
/// name. Unreadable folders are reported to the observer and skipped; a search
/// folder that no longer exists adds nothing and says nothing. Folders whose
/// names begin with "." are walked only when hidden files are searched.
/// Files and folders skipped by a filter are counted in `leftOut`; an empty
/// file is collected even without searchZeroByte (the comparison leaves it
/// out) and counted there too.
WalkEnd WalkFolders(const WalkSetup& setup, FileTable& files, ScanPacer& pacer, LeftOutCounts& leftOut);

}  // namespace veltrix::scan
