#pragma once

// The tables a scan fills: the folders it walks and skips, the files it
// collected, and the duplicate groups it found. They are cleared when a scan
// starts and keep the last scan's data until the next one.

#include <cstddef>
#include <cstdint>
#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <deque>
#include <vector>

#include "paths/Formatters.h"
#include "platform/FileRecord.h"
#include "scan/Accuracy.h"
#include "scan/GroupMatch.h"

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
  std::uint32_t folderIndex = UINT32_MAX;  // in the FileTable it came from
  platform::FileIdentity identity;         // what the walk saw; unknown (0) when not known

  std::string Joined() const;
};

/// Bytewise order of the joined paths: negative, zero or positive.
int CompareJoined(const FilePath& a, const FilePath& b);

/// A folder the walk queued: its full path (ending in "/") in the table's
/// text pool, its identity, and the search folder it lies under (an index of
/// a folder in the same table; a search folder is its own root).
struct FolderNode {
  std::string_view path;
  platform::FileIdentity identity;
  std::uint32_t root = 0;
  std::uint32_t parent = 0;  // the folder it was listed in; a search folder is its own
};

/// One collected file: where its name is (in the table's name pool), its
/// folder, and what the walk saw of it. 40 bytes: the device is its folder's
/// (kept once, in the folder node) unless `otherDevice` says the table keeps
/// it aside (a file mounted over a name).
struct FileEntry {
  ByteCount size = 0;
  std::int64_t mtimeNs = 0;
  std::int64_t ctimeNs = 0;
  std::uint64_t inode = 0;
  std::uint32_t name = 0;        // position in the name pool
  std::uint32_t folder : 31 = 0;  // index into the table's folders (fewer than 2^31)
  std::uint32_t otherDevice : 1 = 0;
};

/// File names, each ending in a zero byte, in fixed blocks that never move,
/// each found by a 32-bit position: 4 GiB of names, a hundred million files
/// and more.
class NamePool {
 public:
  static constexpr std::size_t kLongestName = 4095;
  /// Stores `name` (at most kLongestName bytes); false when the pool is full.
  bool Store(std::string_view name, std::uint32_t& position);
  std::string_view At(std::uint32_t position) const {
    return blocks_[position >> kOffsetBits].get() + (position & (kBlockSize - 1));
  }
  void Clear();

 private:
  static constexpr unsigned kOffsetBits = 20;
  static constexpr std::size_t kBlockSize = std::size_t{1} << kOffsetBits;
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t used_ = kBlockSize;  // of the last block
};

/// A growing array of FileEntry in memory of its own: growing moves the pages
/// rather than copying them, so the table never holds two copies at once, and
/// only the part in use is touched.
class FileEntryArray {
 public:
  FileEntryArray() = default;
  FileEntryArray(const FileEntryArray&) = delete;
  FileEntryArray& operator=(const FileEntryArray&) = delete;
  ~FileEntryArray();

  /// Appends `entry`; throws std::bad_alloc when no memory is left.
  void push_back(const FileEntry& entry);
  void clear();
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  FileEntry& operator[](std::size_t index) { return data_[index]; }
  const FileEntry& operator[](std::size_t index) const { return data_[index]; }
  FileEntry* begin() { return data_; }
  FileEntry* end() { return data_ + size_; }

 private:
  FileEntry* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

/// Text stored in fixed blocks that never move, so views into it stay valid
/// and growing never copies what is already stored.
class TextPool {
 public:
  std::string_view Store(std::string_view text);
  /// Stores the concatenation of the pieces as one text.
  std::string_view Store(std::string_view a, std::string_view b, std::string_view c);
  void Clear();

 private:
  char* Reserve(std::size_t length);
  static constexpr std::size_t kBlockSize = 1 << 20;
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t used_ = kBlockSize;  // of the last block
};

/// The folders a scan queued and the files it collected. Names and folder
/// paths live in a pool of text, each folder once, so a table of a million
/// files costs little more than their names.
class FileTable {
 public:
  static constexpr std::uint32_t kNoFolder = UINT32_MAX;
  /// `capacity` limits the files, not the folders; SIZE_MAX for no limit.
  explicit FileTable(std::size_t capacity);

  /// Adds a search folder (its path ending in "/", as the user named it) and
  /// returns its index.
  std::uint32_t AddRoot(std::string_view path);
  /// Adds the sub-folder `name` of folder `parent`, as the parent's listing
  /// saw it, and returns its index.
  std::uint32_t AddFolder(std::uint32_t parent, std::string_view name, platform::FileIdentity identity);
  void SetFolderIdentity(std::uint32_t folder, platform::FileIdentity identity) {
    folders_[folder].identity = identity;
  }
  const FolderNode& Folder(std::uint32_t folder) const { return folders_[folder]; }
  std::size_t FolderCount() const { return folders_.size(); }
  /// The folder's path below its search folder ("" for the search folder).
  std::string_view RelativeFolder(std::uint32_t folder) const {
    return folders_[folder].path.substr(folders_[folders_[folder].root].path.size());
  }

  /// Appends a file of folder `folder`; false when the table is full (or
  /// the name could be no file's: longer than any Linux file system allows,
  /// or holding a zero byte).
  bool Add(std::uint32_t folder, std::string_view name, const platform::FileStamp& stamp);
  void Clear();
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  std::size_t capacity() const { return capacity_; }
  bool full() const { return entries_.size() >= capacity_; }
  /// intLastFile: the index of the last entry, -1 when empty.
  long LastIndex() const { return static_cast<long>(entries_.size()) - 1; }

  FilePath Path(std::size_t index) const {
    const FileEntry& entry = entries_[index];
    return {folders_[entry.folder].path, names_.At(entry.name), entry.folder, {DeviceOf(entry), entry.inode}};
  }
  ByteCount Size(std::size_t index) const { return entries_[index].size; }
  std::uint32_t FolderOf(std::size_t index) const { return entries_[index].folder; }
  platform::FileStamp Stamp(std::size_t index) const;
  /// What an action needs to reach this file again.
  platform::ScanRecord Record(std::size_t index) const;

  /// Sorts by size, ties by path bytes: deterministic, O(n log n).
  void SortBySizeThenPath();

 private:
  struct AsideKey {
    std::uint32_t folder;
    std::uint64_t inode;
    bool operator==(const AsideKey&) const = default;
  };
  struct AsideKeyHash {
    std::size_t operator()(const AsideKey& key) const noexcept {
      return std::hash<std::uint64_t>()(key.inode * 0x9E3779B97F4A7C15ULL ^ key.folder);
    }
  };
  std::uint64_t DeviceOf(const FileEntry& entry) const;

  std::size_t capacity_;
  FileEntryArray entries_;
  std::vector<FolderNode> folders_;
  /// The devices of files not on their folder's device, by folder and inode.
  std::unordered_map<AsideKey, std::uint64_t, AsideKeyHash> otherDevices_;
  TextPool pool_;  // folder paths
  NamePool names_;
};

/// One member of a duplicate group.
struct DuplicateEntry {
  std::string_view path;  // kept by the table the entry is in
  ByteCount size = 0;
  int group = 0;
  platform::ScanRecord record;  // how to reach exactly this file again
  GroupMatch match = GroupMatch::Bytes;  // the group's, the same for each member
  PictureFacts picture = {};             // similar pictures only
};

/// The duplicates found: groups numbered from 0 without gaps, each group's
/// members contiguous, groups in ascending number.
class DuplicateTable {
 public:
  explicit DuplicateTable(std::size_t capacity) : capacity_(capacity) {}
  /// Adds a copy of `entry`, its path kept in the table's own text.
  void Add(DuplicateEntry entry) {
    entry.path = paths_.Store(entry.path);
    entries_.push_back(entry);
  }
  void Clear() {
    entries_.clear();
    paths_.Clear();
  }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  std::size_t capacity() const { return capacity_; }
  /// intLastDuplicate: the index of the last entry, -1 when empty.
  long LastIndex() const { return static_cast<long>(entries_.size()) - 1; }
  const DuplicateEntry& operator[](std::size_t index) const { return entries_[index]; }
  const std::deque<DuplicateEntry>& entries() const { return entries_; }
  /// The number of groups (the last entry's group + 1; 0 when empty).
  int GroupCount() const { return entries_.empty() ? 0 : entries_.back().group + 1; }
  /// How the groups were matched; nullopt when unknown.
  std::optional<Accuracy> accuracy() const { return accuracy_; }
  void SetAccuracy(Accuracy accuracy) { accuracy_ = accuracy; }

 private:
  std::size_t capacity_;
  // A deque: it grows without a moment holding the old and the new copy.
  std::deque<DuplicateEntry> entries_;
  TextPool paths_;  // the entries' paths, one after another: no allocation per duplicate
  std::optional<Accuracy> accuracy_;
};

}  // namespace veltrix::scan
