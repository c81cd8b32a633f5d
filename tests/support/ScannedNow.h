#pragma once

#include <string>

#include "platform/FileRecord.h"
#include "platform/posix/ScannedFileAccess.h"

namespace veltrix::testing {

/// The file at `path` as a scan would record it now (its folder standing for
/// the search folder); an unknown record when it is not a regular file. The
/// view keeps pointing at `path`, which must outlive it.
inline platform::ScannedFile ScannedNow(const std::string& path) {
  const auto record = platform::RecordNow(path);
  return {path, record ? *record : platform::ScanRecord{}};
}

}  // namespace veltrix::testing
