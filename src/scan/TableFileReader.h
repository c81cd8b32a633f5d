#pragma once

// Reading a collected file whole, for a comparison that looks at a file's
// decoded content rather than its bytes (similar pictures): through the
// scan's open folders, never following a link, only while the file is still
// the one the walk saw.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "scan/CandidateFiles.h"
#include "scan/ScanTables.h"

namespace veltrix::platform {
class FolderHandleCache;
}

namespace veltrix::scan {

enum class ReadOutcome {
  Read,
  Gone,      // no longer there, or no longer reachable without a link
  Changed,   // another file now, or another size than the walk saw
  TooLarge,  // larger than the reader was allowed to hold
  Failed,    // could not be opened or read (error says why)
};

class TableFileReader {
 public:
  TableFileReader(const FileTable& files, platform::FolderHandleCache& folders)
      : files_(files), folders_(folders), volumes_(files, folders) {}

  /// Reads file `index` of the table into `into` (replacing what it held),
  /// refusing a file larger than `maxBytes`. Safe to call from several
  /// threads at once. `error` is the errno of a Failed read.
  ReadOutcome ReadWhole(std::size_t index, std::size_t maxBytes, std::vector<std::uint8_t>& into, int& error);

  const FileTable& files() const { return files_; }
  /// The volume key of the folder holding file `index` (see VolumeKeys); from
  /// the thread that runs the stage only.
  const std::string& VolumeOf(std::size_t index) { return volumes_.Of(files_.FolderOf(index)); }

 private:
  const FileTable& files_;
  platform::FolderHandleCache& folders_;
  VolumeKeys volumes_;
};

}  // namespace veltrix::scan
