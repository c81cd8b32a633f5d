/*
 * Converts between picture fingerprints and PictureEntry records stored through rows_, keying each
 * by the file's path, volume and stamp.
 */
#include "cache/PictureCache.h"

#include <chrono>


namespace veltrix::cache {
namespace {

FileVersion VersionOf(const pictures::PictureFileKey& key) {
  // The stamp fields of the key, in the order FileVersion takes them.
  return {key.inode, key.size, key.mtimeNs, key.ctimeNs};
}

}  // namespace

PictureCache::PictureCache(std::string path, StoreLimits limits)
    : rows_(std::move(path), limits),
      startNs_(std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count()) {}

std::optional<pictures::PictureFingerprint> PictureCache::Lookup(const pictures::PictureFileKey& key) {
  const auto entry = rows_.Find(key.path, VersionOf(key), key.volume);
  // An entry from another hash version, or with a status beyond TooSmall, is treated as no entry
  // at all.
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
  rows_.Record(key.path, VersionOf(key), key.volume, entry, startNs_);
}

}  // namespace veltrix::cache
