#pragma once

// A log file that several processes append to at once (the window and
// veltrix-cli): every append and every rewrite holds an exclusive flock on
// it, and a rewrite replaces the file atomically, so no line is ever lost or
// torn. A writer that finds its file replaced by another's rewrite reopens
// the new one before it writes.

#include <functional>
#include <string>
#include <string_view>

#include "platform/FsResult.h"
#include "platform/posix/FileDescriptor.h"
#include "platform/posix/FolderHandle.h"

namespace veltrix::platform {

class SharedLogFile {
 public:
  SharedLogFile() = default;
  /// The file `name` in `folder` (opened as named); created when missing,
  /// never through a link, never anything but a regular file.
  static FsResult<SharedLogFile> Open(const std::string& folder, std::string_view name);

  /// Appends `lines` in one write under the lock.
  FsStatus Append(std::string_view lines);
  /// Makes what was appended durable (fdatasync).
  FsStatus Sync();
  /// The whole content, read under the lock.
  FsResult<std::string> Read();
  /// Under the lock: hands the content to `rewrite`; when it returns text
  /// other than its input, that text replaces the file (a temporary file in
  /// the same folder, synced, renamed over it).
  FsStatus Rewrite(const std::function<std::string(const std::string& content)>& rewrite);
  /// The file's size now, or -1.
  long long Size() const;

  bool valid() const { return fd_.valid(); }

 private:
  FsStatus Reopen();
  /// Takes the lock on the file that has the name now (reopening as needed).
  FsStatus LockCurrent();
  void Unlock();

  FolderHandle folder_;
  std::string name_;
  FileDescriptor fd_;
};

}  // namespace veltrix::platform

namespace veltrix::platform {

/// An flock on a small file of ours (created when missing): shared by every
/// run while it acts, exclusive for whoever wants to be sure no run is
/// acting. Released when destroyed.
class FileLock {
 public:
  FileLock() = default;
  /// Waits for a shared lock; an invalid lock when the file can't be opened.
  static FileLock Shared(const std::string& folder, std::string_view name);
  /// An exclusive lock if no one holds any; otherwise an invalid one.
  static FileLock TryExclusive(const std::string& folder, std::string_view name);
  bool held() const { return fd_.valid(); }

 private:
  static FileLock Take(const std::string& folder, std::string_view name, int operation);
  FileDescriptor fd_;
};

}  // namespace veltrix::platform
