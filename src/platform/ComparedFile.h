#pragma once

// A file opened for comparing its content: exact reads at an offset, reads
// that take only what the page cache holds, and read-ahead advice. It owns
// its descriptor. Opened through the scan's FolderHandleCache; implemented in
// src/platform/posix.

#include <cstddef>
#include <cstdint>

#include "platform/FileDescriptor.h"

namespace veltrix::platform {

/// A place in a file, in bytes from its start: where a read begins. A type
/// of its own, so a read's place and its length (a std::size_t) can't trade
/// places unnoticed.
class FileOffset {
 public:
  constexpr explicit FileOffset(std::uint64_t bytes) : bytes_(bytes) {}
  constexpr std::uint64_t bytes() const { return bytes_; }

 private:
  std::uint64_t bytes_;
};

class ComparedFile {
 public:
  ComparedFile() = default;
  /// Takes an open descriptor (the cache opens it without following a link
  /// and without blocking on a pipe).
  explicit ComparedFile(FileDescriptor fd) : fd_(std::move(fd)) {}

  bool IsOpen() const { return fd_.valid(); }
  void Close() { fd_.Close(); }

  /// True when it is a regular file of `size` bytes now.
  bool IsRegularOfSize(std::int64_t size) const;

  /// Reads exactly `length` bytes at `offset`; false on error or end of file.
  bool ReadAt(FileOffset offset, char* buffer, std::size_t length) const;

  /// Reads the last `length` bytes of the file, which must end there: each
  /// read asks for one byte more, so a file that grew is noticed. `buffer`
  /// has room for length + 1 bytes.
  bool ReadLastAt(FileOffset offset, char* buffer, std::size_t length) const;

  enum class Cached { Read, NotCached };
  /// Reads like ReadAt (or ReadLastAt when `last`), but only from the page
  /// cache: NotCached when any of it would have to come from the disk (or
  /// the kernel can't say), and the caller reads it the usual way later.
  /// A file that grew by whole pages not yet cached is taken as not grown;
  /// the file's times tell any later action that it changed.
  Cached ReadCachedAt(FileOffset offset, char* buffer, std::size_t length, bool last) const;

  /// Asks the kernel to start reading `length` bytes from `offset` from the disk.
  void Prefetch(FileOffset offset, std::uint64_t length) const;

 private:
  FileDescriptor fd_;
};

}  // namespace veltrix::platform
