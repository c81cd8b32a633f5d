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

namespace veltrix::scan {

class FolderHandles {
 public:
  /// `capacity` 0 picks a quarter of the open-file limit, at most 4096.
  explicit FolderHandles(std::size_t capacity = 0);
  ~FolderHandles();
  FolderHandles(const FolderHandles&) = delete;
  FolderHandles& operator=(const FolderHandles&) = delete;

  /// Opens the file at `path` (a full path) with `flags` (for open(2)),
  /// relative to its open folder. -1 with errno set on failure.
  int OpenFile(std::string_view path, int flags);

 private:
  struct Entry {
    int fd;
    std::list<std::string>::iterator recent;
  };
  int FolderFd(std::string_view folder);

  std::size_t capacity_;
  std::list<std::string> recent_;  // most recently used first
  std::unordered_map<std::string, Entry> open_;
};

}  // namespace veltrix::scan
