/*
 * Names the file system behind a descriptor as a string key. The statfs file-system id comes
 * first, and the device's major:minor number is the fallback.
 */
#include "platform/posix/VolumeKey.h"

#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <cstring>

#include <fmt/format.h>

namespace veltrix::platform {

std::string VolumeKeyOf(int fd, std::uint64_t device) {
  struct statfs info {};
  if (fd >= 0 && fstatfs(fd, &info) == 0) {
    std::uint64_t id = 0;
    // f_fsid is copied as one 64-bit value, and zero counts as no id.
    static_assert(sizeof info.f_fsid == sizeof id);
    std::memcpy(&id, &info.f_fsid, sizeof id);
    if (id != 0) return fmt::format("fsid:{:016x}", id);
  }
  return fmt::format("dev:{}:{}", major(device), minor(device));
}

std::string VolumeKeyOf(const FolderHandle& folder) { return VolumeKeyOf(folder.fd(), folder.identity().device); }

// Passing -1 skips fstatfs, so the key is always the "dev:" form.
std::string VolumeKeyOfDevice(std::uint64_t device) { return VolumeKeyOf(-1, device); }

}  // namespace veltrix::platform

