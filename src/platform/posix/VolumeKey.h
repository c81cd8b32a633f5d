#pragma once

// A name for the file system a file lives on that outlasts a remount: the
// file system's id as statfs reports it (ext4 derives it from the volume's
// UUID, btrfs from its UUID and the subvolume, so subvolumes that reuse inode
// numbers get keys of their own). Where the file system reports no id, the
// device number stands in, which holds only until the next mount.

#include <cstdint>
#include <string>

namespace veltrix::platform {

/// The key of the file system holding open file or folder `fd`, whose
/// device number is `device`: "fsid:<hex>", or "dev:<major>:<minor>".
std::string VolumeKeyOf(int fd, std::uint64_t device);

}  // namespace veltrix::platform
