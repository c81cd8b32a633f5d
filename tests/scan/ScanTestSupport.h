/*
 * Helpers shared by the scan tests. RequestFor builds a request over given folders, and Groups
 * turns a DuplicateTable into lists of paths by group number so tests can count groups.
 * CollectedPaths lists the joined path of each FileTable entry. ScanFixture holds a scanner, a
 * recording observer, a counting yielder and a manual clock, and Run passes all of them to RunScan
 * so a test can inspect each one afterwards.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Yielder.h"
#include "scan/DuplicateScanner.h"

namespace veltrix::scan::testing {

/// A request over `folders` with sub-folders on, all files, Exact, no limit.
inline ScanRequest RequestFor(std::vector<std::string> folders, Accuracy accuracy = kAccuracyExact) {
  ScanRequest request;
  request.searchFolders = std::move(folders);
  request.includeSubFolders = true;
  request.settings.maxResults = 0;
  request.settings.accuracy = accuracy;
  return request;
}

/// The groups as lists of paths, in table order.
inline std::vector<std::vector<std::string>> Groups(const DuplicateTable& table) {
  std::vector<std::vector<std::string>> groups;
  for (const DuplicateEntry& entry : table.entries()) {
    // Grows the outer list so the group number can index it; a group number with no entries leaves
    // an empty list.
    if (static_cast<int>(groups.size()) <= entry.group) groups.resize(entry.group + 1);
    groups[entry.group].emplace_back(entry.path);
  }
  return groups;
}

inline std::vector<std::string> CollectedPaths(const FileTable& files) {
  std::vector<std::string> paths;
  // Paths come out in the table's current order, before or after sorting.
  for (std::size_t i = 0; i < files.size(); ++i) paths.push_back(files.Path(i).Joined());
  return paths;
}

struct ScanFixture {
  DuplicateScanner scanner;
  RecordingScanObserver observer;
  platform::CountingYielder yielder;
  platform::ManualClock clock;

  // The fixture's own observer, yielder and clock are passed by reference, so their state stays
  // readable after the scan.
  ScanOutcome Run(const ScanRequest& request) {
    return scanner.RunScan(request, observer, yielder, clock);
  }
};

}  // namespace veltrix::scan::testing
