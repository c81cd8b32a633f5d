#pragma once

// Comparing two scanned files byte for byte now, long after the scan, with
// the scan's own reading code: each is reached through its search folder
// without following a link, and must still be the file the scan saw.

#include <optional>

#include "platform/FileRecord.h"
#include "scan/ContentComparison.h"

namespace veltrix::scan {

/// True when both files are unchanged since the scan and equal byte for byte;
/// false when they differ, either can't be read, or either changed; nullopt
/// when `keepGoing` said stop.
std::optional<bool> SameContentNow(const platform::ScannedFile& a, const platform::ScannedFile& b,
                                   const KeepGoing& keepGoing);

}  // namespace veltrix::scan
