#pragma once

// Sorting the collected files by size and turning every set of identical
// files into a numbered duplicate group.

#include "platform/FolderHandleCache.h"
#include "scan/ContentCache.h"
#include "scan/ScanPacer.h"
#include "scan/ScanSettings.h"
#include "scan/ScanTables.h"

namespace veltrix::scan {

struct FindSetup {
  Accuracy accuracy = kAccuracyExact;
  bool searchZeroByte = false;  // all empty files form one group, without reading
  /// Threads reading files: 0 for one per core (at most 4). Only the calling
  /// thread records groups, reports progress, yields and asks about Stop.
  int threads = 0;
  /// The scan's open folders, shared by the comparing threads (the walk's,
  /// numbered as the table's folders); null for a cache of the comparison's own.
  platform::FolderHandleCache* folders = nullptr;
  /// Digests kept between scans, consulted and fed at Exact; null for none.
  ContentCache* cache = nullptr;
};

/// Sorts `files` by size (ties by path), compares the files of each size and
/// appends the groups to `duplicates`: numbered from 0 without gaps, in
/// ascending size, and inside one size in the order of each group's first
/// member; members in table order. Only files of exactly equal size are ever
/// compared. After a confirmed stop the groups recorded so far are kept. The
/// groups are the same whatever the number of threads. With a cache, a size
/// set its digests settle is not read at all (its groups are marked
/// GroupMatch::Digest), and what the comparison computes is recorded in it.
void FindDuplicates(FileTable& files, DuplicateTable& duplicates, const FindSetup& setup,
                    ScanPacer& pacer);

}  // namespace veltrix::scan
