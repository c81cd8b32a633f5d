#pragma once

// Memory of its own for a growing array: pages taken from the system and
// moved, not copied, when the array grows.

#include <cstddef>

namespace veltrix::platform {

/// `data` (null, or a mapping of `oldBytes` made here) grown to `newBytes`,
/// possibly moved; null when the system has no room (then `data` stays).
void* GrowMapping(void* data, std::size_t oldBytes, std::size_t newBytes);

/// Gives a mapping made by GrowMapping back to the system.
void ReleaseMapping(void* data, std::size_t bytes);

}  // namespace veltrix::platform
