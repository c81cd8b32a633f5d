#pragma once

// A name for the file system a file lives on that outlasts a remount: the
// file system's id as statfs reports it (ext4 derives it from the volume's
// UUID, btrfs from its UUID and the subvolume, so subvolumes that reuse inode
// numbers get keys of their own). Where the file system reports no id, the
// device number stands in, which holds only until the next mount.
// Implemented in src/platform/posix.

#include <cstdint>
#include <string>

#include "platform/FolderHandle.h"

namespace veltrix::platform {

/// The key of the file system holding `folder`: "fsid:<hex>", or
/// "dev:<major>:<minor>".
std::string VolumeKeyOf(const FolderHandle& folder);

/// The key for a folder that can't be opened: from its device number only,
/// "dev:<major>:<minor>".
std::string VolumeKeyOfDevice(std::uint64_t device);

}  // namespace veltrix::platform
