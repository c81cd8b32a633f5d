#pragma once

// A log file that several processes append to at once (the window and
// veltrix-cli): every append and every rewrite holds an exclusive flock on
// it, and a rewrite replaces the file atomically, so no line is ever lost or
// torn. A writer that finds its file replaced by another's rewrite reopens
// the new one before it writes. Implemented in src/platform/posix.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/FsResult.h"

namespace veltrix::platform {

class SharedLogFile {
 public:
  SharedLogFile();
  ~SharedLogFile();
  SharedLogFile(SharedLogFile&&) noexcept;
  SharedLogFile& operator=(SharedLogFile&&) noexcept;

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

  bool valid() const;

 private:
  struct Place;  // the folder's handle, the file's name and the open file
  std::unique_ptr<Place> place_;
};

}  // namespace veltrix::platform
