#pragma once

// What the command line refuses before any scan, because it could only fail
// or mislead after the work: a search folder an --exclude covers, a --move-to
// folder the scan would search (or that can't be made), an -o target that
// can't be written.

#include <string>

#include "cli/CliOptions.h"

namespace veltrix::cli {

/// The one-line reason to refuse `options`, or an empty text.
std::string CheckBeforeScan(const CliOptions& options);

/// The folder `path` names, with links resolved as far as it exists; the part
/// that does not exist yet is appended as given. Absolute, without a trailing
/// "/" (except "/" itself); empty when nothing of it can be looked at.
std::string CanonicalFolder(const std::string& path);

/// True when `inner` is `outer` or lies below it; both canonical.
bool IsSameOrBelow(const std::string& inner, const std::string& outer);

}  // namespace veltrix::cli
