#include "cache/PictureCache.h"

#include <chrono>

#include "platform/DataFiles.h"

namespace veltrix::cache {
namespace {

FileVersion VersionOf(const pictures::PictureFileKey& key) {
  return {key.inode, key.size, key.mtimeNs, key.ctimeNs};
}

}  // namespace

PictureCache::PictureCache(std::string path, StoreLimits limits)
    : rows_(std::move(path), limits),
      startNs_(std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count()) {}

const std::string& PictureCache::VolumeOf(std::string_view path, std::uint64_t device) {
  auto known = volumes_.find(device);
  if (known == volumes_.end()) {
    const std::string folder(path.substr(0, path.rfind('/') + 1));
    known = volumes_.emplace(device, platform::VolumeKeyOfFolder(folder, device)).first;
  }
  return known->second;
}

std::optional<pictures::PictureFingerprint> PictureCache::Lookup(const pictures::PictureFileKey& key) {
  const auto entry = rows_.Find(key.path, VersionOf(key), VolumeOf(key.path, key.device));
  if (!entry || entry->version != pictures::kPictureHashVersion ||
      entry->status > static_cast<std::uint8_t>(pictures::DecodeStatus::TooSmall)) {
    return std::nullopt;
  }
  return pictures::PictureFingerprint{static_cast<pictures::DecodeStatus>(entry->status), entry->hash, entry->width,
                                      entry->height};
}

void PictureCache::Store(const pictures::PictureFileKey& key, const pictures::PictureFingerprint& fingerprint) {
  const PictureEntry entry{static_cast<std::uint8_t>(pictures::kPictureHashVersion),
                           static_cast<std::uint8_t>(fingerprint.status), fingerprint.hash, fingerprint.width,
                           fingerprint.height};
  rows_.Record(key.path, VersionOf(key), VolumeOf(key.path, key.device), entry, startNs_);
}

}  // namespace veltrix::cache
