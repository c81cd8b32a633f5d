#pragma once

// Locks between processes (the window, veltrix-cli) on a small file of the
// program's own. Implemented in src/platform/posix.

#include <memory>
#include <string>
#include <string_view>

namespace veltrix::platform {

class FileDescriptor;

/// An flock on a small file of ours (created when missing, never through a
/// link): shared by every run while it acts, exclusive for whoever wants to
/// be sure no run is acting or changes a file alone. Released when destroyed.
class FileLock {
 public:
  FileLock();
  ~FileLock();
  FileLock(FileLock&&) noexcept;
  FileLock& operator=(FileLock&&) noexcept;

  /// Waits for a shared lock; an invalid lock when the file can't be opened.
  static FileLock Shared(const std::string& folder, std::string_view name);
  /// Waits for an exclusive lock; an invalid lock when the file can't be opened.
  static FileLock Exclusive(const std::string& folder, std::string_view name);
  /// An exclusive lock if no one holds any; otherwise an invalid one.
  static FileLock TryExclusive(const std::string& folder, std::string_view name);
  bool held() const;

 private:
  static FileLock Take(const std::string& folder, std::string_view name, int operation);
  std::unique_ptr<FileDescriptor> fd_;
};

}  // namespace veltrix::platform
