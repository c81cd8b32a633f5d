#pragma once

// Crash-safe replacement of a whole file: the new content is written to a
// temporary file beside it, flushed to disk and renamed over it, so the file
// always holds either its old or its new content in full.

#include <string>
#include <string_view>

namespace veltrix::platform {

/// Replaces `path` with `content` as above. An existing file keeps its
/// permission bits (a new one gets 0666 less the umask); when `path` is a
/// symbolic link, the file it points to is replaced and the link stays. False
/// on any failure (errno tells why), which leaves `path` untouched and removes
/// the temporary file.
bool ReplaceFileAtomically(const std::string& path, std::string_view content);

}  // namespace veltrix::platform
