#pragma once

// The volume key (platform/VolumeKey.h) of any open descriptor.

#include <cstdint>
#include <string>

#include "platform/VolumeKey.h"

namespace veltrix::platform {

/// The key of the file system holding open file or folder `fd`, whose
/// device number is `device`: "fsid:<hex>", or "dev:<major>:<minor>" (also
/// when `fd` is -1).
std::string VolumeKeyOf(int fd, std::uint64_t device);

}  // namespace veltrix::platform
