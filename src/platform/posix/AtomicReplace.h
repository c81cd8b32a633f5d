#pragma once

// Writing a whole content to a file the user or the program named.
//
// A regular file is replaced crash-safely: the new content is written to a
// temporary file beside it, flushed to disk and renamed over it, so the file
// always holds either its old or its new content in full. Anything else that
// can be opened for writing (a device, a FIFO, a terminal) is written into
// directly and never replaced.

#include <sys/types.h>

#include <string>
#include <string_view>

#include "platform/NamedPaths.h"  // ReplaceFileAtomically
#include "platform/FileDescriptor.h"
#include "platform/posix/FileWriting.h"

namespace veltrix::platform {

/// Writes `content` to the output named `target`: "-" is standard output; a
/// regular file (also through links) is replaced as ReplaceFileAtomically
/// does; a name where nothing is is created the same way; anything else that
/// opens for writing (device, FIFO, pipe, terminal) gets the content written
/// into it. A link to nothing is refused and left as it is. Returns an empty
/// text on success, else a short reason fit to follow "cannot write X: ".
std::string WriteToTarget(const std::string& target, std::string_view content);

/// Writes an output piece by piece to `target`, as WriteToTarget does with a
/// whole content: a regular file (or a name where nothing is) gets its new
/// content in a temporary file beside it, renamed into place only by Finish,
/// so a failed or unfinished output leaves it untouched; standard output and
/// anything else are written into as the pieces come (in blocks).
class TargetWriter {
 public:
  TargetWriter() = default;
  TargetWriter(const TargetWriter&) = delete;
  TargetWriter& operator=(const TargetWriter&) = delete;
  /// An unfinished temporary file is removed.
  ~TargetWriter();

  /// Empty on success, else a short reason fit to follow "cannot write X: ".
  std::string Open(const std::string& target);
  /// Appends a piece; after a failure the rest is dropped and Finish tells.
  void Write(std::string_view piece);
  /// Writes what is left and puts a replaced file in place. Empty on
  /// success, else the reason.
  std::string Finish();

 private:
  bool Flush();

  FileDescriptor out_;
  int fd_ = -1;             // out_, or standard output
  // A replaced file: its folder, the temporary name, the final name, and the
  // old file's permission bits when there was one.
  FileDescriptor folder_;
  std::string tempName_;
  std::string baseName_;
  bool replacing_ = false;
  bool hadFile_ = false;
  mode_t oldMode_ = 0;
  std::string buffer_;
  int error_ = 0;           // the first write error
  bool finished_ = false;
};

}  // namespace veltrix::platform
