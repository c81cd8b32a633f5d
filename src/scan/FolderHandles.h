#pragma once

// The open folders a scan works through. A search folder is opened as the
// user named it and stays open; every other folder of the table is reopened
// from its search folder by bare names, never following a link, and must be
// the folder the walk listed (same device and inode). Only so many stay open
// (a share of the process's file limit); the least recently used is closed
// first, so a tree of any size fits in a few descriptors.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/posix/FolderHandle.h"
#include "scan/ScanTables.h"

namespace veltrix::scan {

class FolderHandles {
 public:
  /// Keeps at most half the open-file limit (a quarter of a limit of 4096
  /// or less), so the folders of a large tree stay open while its files are
  /// compared in size order, shared by
  /// `sharers` threads that each have their own FolderHandles.
  explicit FolderHandles(const FileTable& table, std::size_t sharers = 1);
  FolderHandles(const FolderHandles&) = delete;
  FolderHandles& operator=(const FolderHandles&) = delete;

  /// The descriptor of folder `folder` of the table; -1 with errno set when it
  /// is gone, has become a link, or is now another folder (ESTALE).
  int FolderFd(std::uint32_t folder);

  /// Opens a file of the table with `flags` (for open(2)) relative to its
  /// folder. When the process is out of file descriptors, half the open
  /// folders are closed and the open is tried again. -1 with errno set.
  int OpenFile(const FilePath& path, int flags);

  /// Hands over a search folder already opened (and its identity recorded).
  void AdoptRoot(std::uint32_t folder, platform::FolderHandle handle);

  /// Keeps at most `capacity` folders open besides the search folders, never
  /// more than the share of the file limit.
  void LimitCapacity(std::size_t capacity) { capacity_ = std::min(capacity_, capacity); }

  /// Notes that a file could not be opened (its place among the paths being
  /// compared, and errno), for the scan to report.
  void NoteFailure(std::size_t member, int error) { failures_.emplace_back(member, error); }
  /// The failures noted since the last call.
  std::vector<std::pair<std::size_t, int>> TakeFailures() { return std::exchange(failures_, {}); }

 private:
  struct Entry {
    platform::FolderHandle handle;
    std::list<std::uint32_t>::iterator recent;
  };
  int TryOpen(const FilePath& path, int flags);
  const platform::FolderHandle* Root(std::uint32_t root);
  /// Closes the least recently used half of the open folders.
  void CloseOlderHalf();

  const FileTable& table_;
  std::size_t capacity_;
  std::unordered_map<std::uint32_t, platform::FolderHandle> roots_;
  std::list<std::uint32_t> recent_;  // most recently used first
  std::unordered_map<std::uint32_t, Entry> open_;
  std::vector<std::pair<std::size_t, int>> failures_;
  std::uint32_t lastFolder_ = FileTable::kNoFolder;
  int lastFd_ = -1;
};

}  // namespace veltrix::scan
