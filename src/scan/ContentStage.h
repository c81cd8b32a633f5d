#pragma once

// A comparison that replaces the byte comparison after the walk: the
// similar-pictures mode groups files by what they show, not by their bytes.
// It fills the DuplicateTable like the byte comparison does, so the list,
// the output and the file actions work on its groups unchanged.

#include "scan/ScanPacer.h"
#include "scan/ScanTables.h"
#include "scan/TableFileReader.h"

namespace veltrix::scan {

class ContentStage {
 public:
  virtual ~ContentStage() = default;
  /// Groups the collected `files` into `duplicates` (numbered from 0 without
  /// gaps, each group's members together), reading them through `reader`,
  /// reporting and yielding through `pacer`, with `threads` reading threads
  /// (0: one per core). After a confirmed stop, it records nothing more.
  virtual void Run(const FileTable& files, DuplicateTable& duplicates, TableFileReader& reader, ScanPacer& pacer,
                   int threads) = 0;
};

}  // namespace veltrix::scan
