#pragma once

// The walk: visits the search folders breadth first and collects the
// matching files into the FileTable.

#include <string>
#include <vector>

#include "scan/ScanPacer.h"
#include "scan/ScanTables.h"

namespace veltrix::scan {

struct WalkSetup {
  const FolderTable* searchFolders = nullptr;
  const FolderTable* excludeFolders = nullptr;
  bool includeSubFolders = false;
  std::vector<std::string> patterns;  // upper-cased; an empty list matches nothing
  bool searchHidden = false;
  bool searchReadOnly = false;
  int maxResults = 0;                 // 0: until the table is full
};

enum class WalkEnd {
  Complete,     // every queued folder was visited
  MaxResults,   // the Max Results setting was reached
  TableFull,    // the table's capacity was reached
  Stopped,      // the user confirmed the stop question
};

/// Fills `files` and returns how the walk ended. Symbolic links are never
/// followed below a search folder, every folder is visited at most once, and a
/// second name of an already collected file (a hard link) is skipped, so the
/// walk always ends and no file is collected twice. Unreadable folders are
/// reported to the observer and skipped. Folders whose names begin with "."
/// are walked only when hidden files are searched.
WalkEnd WalkFolders(const WalkSetup& setup, FileTable& files, ScanPacer& pacer);

}  // namespace veltrix::scan
