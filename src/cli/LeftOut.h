#pragma once

// What the scan's filters left out, told on stderr and in the JSON counters.

#include <string>

#include <nlohmann/json.hpp>

#include "scan/ScanSettings.h"

namespace veltrix::cli {

/// One line such as "Left out: 12 hidden files, 3 read-only files, 40 empty
/// files (see --hidden, --read-only, --zero-byte)\n", naming only the
/// non-zero counts; empty when nothing was left out.
std::string LeftOutLine(const scan::LeftOutCounts& counts);

/// Every count under its own key, zero or not.
nlohmann::ordered_json LeftOutJson(const scan::LeftOutCounts& counts);

}  // namespace veltrix::cli
