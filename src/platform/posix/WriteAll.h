#pragma once

#include <string_view>

namespace veltrix::platform {

/// Writes all of `data` to `fd`, retrying short writes and interruptions.
/// False (errno set) on the first real error.
bool WriteAll(int fd, std::string_view data);

}  // namespace veltrix::platform
