#pragma once

// The cache keeps one row per folder, and in it the entries of the folder's
// files packed into one blob: a rescan reads a folder's entries with one
// lookup, and a scan writes a folder once, however many of its files it read.
//
// Layout (little-endian): a format byte (1), then per entry, by name:
//   u16 name length, the name's bytes, u64 inode, i64 size, i64 mtime ns,
//   i64 ctime ns, u32 day last seen, u8 parts present (1 head, 2 tail,
//   4 whole, 8 picture), 16 bytes (high, low) per digest present, in that
//   order, and for a picture: u8 hash version, u8 status, u64 hash, i32
//   width, i32 height.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scan/ContentDigests.h"

namespace veltrix::cache {

/// What hashing a file as a picture came to (see pictures/).
struct PictureEntry {
  std::uint8_t version = 0;  // of the hash; an entry of another version is not used
  std::uint8_t status = 0;   // how decoding went
  std::uint64_t hash = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool operator==(const PictureEntry&) const = default;
};

/// One file's entry. Its name is a view: into the blob it was unpacked
/// from, or into whatever names the file; that must outlive the entry.
struct FileEntry {
  std::string_view name;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t mtimeNs = 0;
  std::int64_t ctimeNs = 0;
  std::uint32_t seenDay = 0;  // days since 1970-01-01
  scan::ContentDigests digests;
  std::optional<PictureEntry> picture;
  bool operator==(const FileEntry&) const = default;
  bool empty() const { return digests.empty() && !picture; }
};

/// The entries, sorted by name, as one blob.
std::string PackEntries(const std::vector<FileEntry>& entries);

/// Calls `visit` with each entry of a blob in name order, its name a view
/// into `blob`, without keeping them; false (perhaps after some calls) when
/// the blob is not one PackEntries wrote.
bool ForEachEntry(std::string_view blob, const std::function<void(const FileEntry&)>& visit);

/// The entries of a blob, sorted by name, their names views into `blob`;
/// nullopt when it is not one PackEntries wrote (cut short, of another
/// format, or with names out of order).
std::optional<std::vector<FileEntry>> UnpackEntries(std::string_view blob);

/// The entry named `name` in `entries` (sorted by name); null when none.
const FileEntry* FindEntry(const std::vector<FileEntry>& entries, std::string_view name);
FileEntry* FindEntry(std::vector<FileEntry>& entries, std::string_view name);

}  // namespace veltrix::cache
