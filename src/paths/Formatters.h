#pragma once

#include <cstdint>
#include <string>

namespace veltrix::paths {

/// A count of bytes: a file's size or a sum of sizes. Exact, never rounded.
using ByteCount = std::int64_t;

/// "512 bytes", "1.50 KB", "23.4 MB", "999 GB", "1.00 TB". Two- and one-decimal
/// rows round half up; whole rows round down. `decimalPoint` is the user's
/// locale's separator (the window passes it; the command line uses ".").
std::string FormatSize(ByteCount size, char decimalPoint = '.');

/// "50,000": a count with a comma between each group of three digits.
std::string GroupedCount(std::int64_t count);

/// hh:mm:ss, two digits each; hours above 99 show as "99". Negative counts as 0.
std::string FormatDuration(std::int64_t seconds);

}  // namespace veltrix::paths
