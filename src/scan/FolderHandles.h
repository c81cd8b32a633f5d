#pragma once

// Open folders kept at hand while the files of a scan are read, so opening a
// file looks up its name in an open folder instead of walking its whole path
// again. Only so many stay open (a share of the process's file limit); the
// least recently used is closed first.

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

#include "scan/ScanTables.h"

namespace veltrix::scan {

class FolderHandles {
 public:
  /// Keeps at most a quarter of the open-file limit (at most 4096), shared by
  /// `sharers` threads that each have their own FolderHandles.
  explicit FolderHandles(std::size_t sharers = 1);
  ~FolderHandles();
  FolderHandles(const FolderHandles&) = delete;
  FolderHandles& operator=(const FolderHandles&) = delete;

  /// Opens the file with `flags` (for open(2)), relative to its open folder.
  /// When the process is out of file descriptors, half the open folders are
  /// closed and the open is tried again. -1 with errno set on failure.
  int OpenFile(const FilePath& path, int flags);

 private:
  struct Entry {
    int fd;
    std::list<std::string>::iterator recent;
  };
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
      return std::hash<std::string_view>()(text);
    }
  };
  int FolderFd(std::string_view folder);
  int TryOpen(const FilePath& path, int flags);
  /// Closes the least recently used half of the open folders.
  void CloseOlderHalf();

  std::size_t capacity_;
  std::list<std::string> recent_;  // most recently used first
  std::unordered_map<std::string, Entry, TextHash, std::equal_to<>> open_;
  std::string_view lastFolder_;  // the folder asked for last, and its fd
  int lastFd_ = -1;
};

}  // namespace veltrix::scan
