#pragma once

// Picture hashes in the content cache: a file's entry in its folder's row
// also holds what hashing it as a picture came to, valid while the folder's
// volume and the file's inode, size and times are unchanged. Rows are read a
// folder at a time as the pictures are looked up, and written in one
// transaction by Save. Failures cost a warning, never the scan.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cache/ContentStore.h"
#include "cache/FolderEntries.h"

namespace veltrix::cache {

class Database;

/// What identifies one file's version: the entry is used only while all of
/// it is unchanged.
struct FileVersion {
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t mtimeNs = 0;
  std::int64_t ctimeNs = 0;
};

class PictureRows {
 public:
  explicit PictureRows(std::string path, StoreLimits limits = {});
  ~PictureRows();
  PictureRows(const PictureRows&) = delete;
  PictureRows& operator=(const PictureRows&) = delete;

  /// The picture entry kept for the file at `path` (its full path), when
  /// its folder lies on `volume` and the file is still `version`.
  std::optional<PictureEntry> Find(std::string_view path, const FileVersion& version, std::string_view volume);
  /// Keeps `picture` for the file, written by Save. `readStartNs`: when its
  /// bytes were read (the racy-clean rule, as for contents).
  void Record(std::string_view path, const FileVersion& version, std::string_view volume, const PictureEntry& picture,
              std::int64_t readStartNs);
  /// Writes what was recorded.
  void Save();

  std::vector<std::string> TakeWarnings();

 private:
  struct Folder {
    std::string volume;
    bool known = false;  // a row was read
    std::string blob;    // the row's entries, which `entries` view
    std::vector<FileEntry> entries;
    std::vector<std::pair<std::string, FileEntry>> recorded;  // names kept by the pair
  };
  Folder* FolderOf(std::string_view folderPath, std::string_view volume);
  bool Open();
  void Warn(std::string text);

  std::string path_;
  StoreLimits limits_;
  std::unique_ptr<Database> db_;
  bool failed_ = false;
  std::unordered_map<std::string, Folder> folders_;  // by folder path
  CacheWarnings warnings_;
};

}  // namespace veltrix::cache
