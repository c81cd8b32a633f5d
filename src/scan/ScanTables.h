#pragma once

// The tables a scan fills: the folders it walks and skips, the files it
// collected, and the duplicate groups it found. They are cleared when a scan
// starts and keep the last scan's data until the next one.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "paths/Formatters.h"

namespace veltrix::scan {

using paths::ByteCount;

/// A table of folder paths (each ending in "/") with a fixed capacity.
class FolderTable {
 public:
  explicit FolderTable(std::size_t capacity) : capacity_(capacity) {}
  /// Appends a folder; false (and nothing added) when the table is full.
  bool Add(std::string folder);
  void Clear() { folders_.clear(); }
  const std::vector<std::string>& folders() const { return folders_; }
  std::size_t size() const { return folders_.size(); }
  std::size_t capacity() const { return capacity_; }

 private:
  std::size_t capacity_;
  std::vector<std::string> folders_;
};

/// A collected file's path in two parts: its folder (ending in "/"), which
/// the files of one folder share, and its name.
struct FilePath {
  std::string_view folder;
  std::string_view name;

  std::string Joined() const;
};

/// Bytewise order of the joined paths: negative, zero or positive.
int CompareJoined(const FilePath& a, const FilePath& b);

/// One collected file: its exact size and its path, kept in the table's text
/// pool, each folder's text once.
struct FileEntry {
  ByteCount size = 0;
  const char* folder = nullptr;
  const char* name = nullptr;
  std::uint32_t folderLength = 0;
  std::uint32_t nameLength = 0;

  FilePath Path() const { return {{folder, folderLength}, {name, nameLength}}; }
};

/// Text stored in fixed blocks that never move, so views into it stay valid
/// and growing never copies what is already stored.
class TextPool {
 public:
  std::string_view Store(std::string_view text);
  void Clear();

 private:
  static constexpr std::size_t kBlockSize = 1 << 20;
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t used_ = kBlockSize;  // of the last block
};

/// The files a scan collected. Names and folders live in a pool of text, each
/// folder once, so a table of a million files costs little more than their names.
class FileTable {
 public:
  explicit FileTable(std::size_t capacity);
  /// Appends folder + name with its size; false when the table is full. The
  /// files of one folder are added one after another, so its text is kept once.
  bool Add(std::string_view folder, std::string_view name, ByteCount size);
  void Clear();
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  std::size_t capacity() const { return capacity_; }
  bool full() const { return entries_.size() >= capacity_; }
  /// intLastFile: the index of the last entry, -1 when empty.
  long LastIndex() const { return static_cast<long>(entries_.size()) - 1; }

  FilePath Path(std::size_t index) const { return entries_[index].Path(); }
  ByteCount Size(std::size_t index) const { return entries_[index].size; }
  const std::vector<FileEntry>& entries() const { return entries_; }

  /// Sorts by size, ties by path bytes: deterministic, O(n log n).
  void SortBySizeThenPath();

 private:
  std::size_t capacity_;
  std::vector<FileEntry> entries_;
  TextPool pool_;
  std::string_view lastFolder_;  // in the pool
};

/// One member of a duplicate group.
struct DuplicateEntry {
  std::string path;
  ByteCount size = 0;
  int group = 0;
};

/// The duplicates found: groups numbered from 0 without gaps, each group's
/// members contiguous, groups in ascending number.
class DuplicateTable {
 public:
  explicit DuplicateTable(std::size_t capacity) : capacity_(capacity) {}
  void Add(DuplicateEntry entry) { entries_.push_back(std::move(entry)); }
  void Clear() { entries_.clear(); }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  std::size_t capacity() const { return capacity_; }
  /// intLastDuplicate: the index of the last entry, -1 when empty.
  long LastIndex() const { return static_cast<long>(entries_.size()) - 1; }
  const DuplicateEntry& operator[](std::size_t index) const { return entries_[index]; }
  const std::vector<DuplicateEntry>& entries() const { return entries_; }
  /// The number of groups (the last entry's group + 1; 0 when empty).
  int GroupCount() const { return entries_.empty() ? 0 : entries_.back().group + 1; }

 private:
  std::size_t capacity_;
  std::vector<DuplicateEntry> entries_;
};

}  // namespace veltrix::scan
