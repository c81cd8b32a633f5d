#pragma once

// The cache keeps one row per folder, and in it the entries of the folder's
// files packed into one blob: a rescan reads a folder's entries with one
// lookup, and a scan writes a folder once, however many of its files it read.
//
// Layout (little-endian): a format byte (1), then per entry, by name:
//   u16 name length, the name's bytes, u64 inode, i64 size, i64 mtime ns,
//   i64 ctime ns, u32 day last seen, u8 digests present (1 head, 2 tail,
//   4 whole), and 16 bytes (high, low) per digest present, in that order.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scan/ContentDigests.h"

namespace veltrix::cache {

struct FileEntry {
  std::string name;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t mtimeNs = 0;
  std::int64_t ctimeNs = 0;
  std::uint32_t seenDay = 0;  // days since 1970-01-01
  scan::ContentDigests digests;
  bool operator==(const FileEntry&) const = default;
};

/// The entries, sorted by name, as one blob.
std::string PackEntries(const std::vector<FileEntry>& entries);

/// The entries of a blob, sorted by name; nullopt when it is not one
/// PackEntries wrote (cut short, of another format, or with names out of
/// order).
std::optional<std::vector<FileEntry>> UnpackEntries(std::string_view blob);

/// The entry named `name` in `entries` (sorted by name); null when none.
const FileEntry* FindEntry(const std::vector<FileEntry>& entries, std::string_view name);
FileEntry* FindEntry(std::vector<FileEntry>& entries, std::string_view name);

}  // namespace veltrix::cache
