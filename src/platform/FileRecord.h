#pragma once

// What a scan saw of a file, so that every later action can make sure it
// reaches exactly that file: the search folder it was found under (as the
// user named it, with that folder's identity), the file's own identity, its
// size and its times.

#include <cstdint>
#include <functional>
#include <string_view>

namespace veltrix::platform {

/// A file or folder on this machine, whatever name reaches it.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
  bool known() const { return inode != 0; }
};

struct FileIdentityHash {
  std::size_t operator()(const FileIdentity& id) const noexcept {
    return std::hash<std::uint64_t>()(id.inode * 0x9E3779B97F4A7C15ULL ^ id.device);
  }
};

/// A file's identity, size and times (nanoseconds since the epoch).
struct FileStamp {
  FileIdentity id;
  std::int64_t size = 0;
  std::int64_t mtimeNs = 0;
  std::int64_t ctimeNs = 0;

  /// Same file, same size, same modification time. A rename of our own
  /// changes the ctime, so this is what a claimed name is checked against.
  bool SameFileAndContentTimes(const FileStamp& other) const {
    return id == other.id && size == other.size && mtimeNs == other.mtimeNs;
  }
  /// Nothing about the file changed: also its ctime (a change of owner,
  /// permissions or links, or an edit that reset the modification time).
  bool Unchanged(const FileStamp& other) const {
    return SameFileAndContentTimes(other) && ctimeNs == other.ctimeNs;
  }
};

/// The scan's record of one file: which part of its path is the search folder
/// (reached as the user named it, links and all), that folder's identity, and
/// the file's stamp. Everything below the search folder is reached without
/// following links.
struct ScanRecord {
  std::uint32_t rootLength = 0;  // bytes of the full path that name the search folder
  FileIdentity root;
  FileStamp stamp;
  bool known() const { return rootLength > 0 && stamp.id.known(); }
};

/// A scanned file: its full path (exact bytes) and the scan's record of it.
struct ScannedFile {
  std::string_view path;
  ScanRecord record;
};

/// How a scanned file compares with the scan's record of it now.
enum class FileState {
  Unchanged,
  Changed,  // another file, or the same file with other content or times
  Gone,     // no longer there (or no longer reachable without a link)
};

}  // namespace veltrix::platform
