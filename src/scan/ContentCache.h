#pragma once

// The scan's side of a content cache: digests of files kept from earlier
// scans, valid only while the file's volume, inode, size, modification time
// and change time are what the walk saw. The store behind it (cache/) is
// free to fail: a cache that can't be read or written makes the scan go on
// without it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scan/ContentDigests.h"

namespace veltrix::scan {

class FileTable;

/// What one scan asked of the cache.
struct CacheCounts {
  std::int64_t hits = 0;    // compared files the cache held valid digests for
  std::int64_t misses = 0;  // compared files it held none for
};

class ContentCache {
 public:
  virtual ~ContentCache() = default;

  /// The files of `table` about to be compared (ascending indexes), after
  /// the table is sorted; `volumeOf` names each folder's volume (a key that
  /// survives a remount). Loads what the cache keeps of them; false (after
  /// one warning) when the cache can't be used for this scan.
  virtual bool Load(const FileTable& table, const std::vector<std::size_t>& candidates,
                    const std::function<std::string(std::uint32_t folder)>& volumeOf) = 0;

  /// The valid digests of file `index` of the loaded table; null when none.
  /// Safe from any thread once Load has returned.
  virtual const ContentDigests* Find(std::size_t index) const = 0;

  /// Digests computed for file `index`, whose bytes were read from
  /// `readStartNs` on (wall clock). Kept only when the file's times lie
  /// clearly before that (SettledBeforeRead). Safe from any thread.
  virtual void Record(std::size_t index, const ContentDigests& digests, std::int64_t readStartNs) = 0;

  /// Writes what was recorded and tidies the store; the table is the one
  /// loaded. A failure costs one warning.
  virtual void Save(const FileTable& table) = 0;

  virtual CacheCounts counts() const = 0;
  /// The warnings of this scan (at most one per kind of failure).
  virtual std::vector<std::string> TakeWarnings() = 0;
};

}  // namespace veltrix::scan
