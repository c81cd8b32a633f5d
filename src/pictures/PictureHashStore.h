#pragma once

// Where picture hashes are kept between scans, so a rescan of an unchanged
// photo folder decodes nothing. A file is known by its identity, size, times
// and path bytes; any change to one of them makes it a new file. The real
// store is the content cache (cache.db); NoPictureHashStore keeps nothing.
//
// Lookup and Store are called from the one thread that runs the picture
// comparison, never from its decoding threads.

#include <cstdint>
#include <optional>
#include <string_view>

#include "pictures/PerceptualHash.h"
#include "pictures/Picture.h"

namespace veltrix::pictures {

/// Changes whenever a hash of the same bytes would come out different (the
/// hash, the decoders' luminance or scaling, the limits): a store keeps the
/// version with each entry and answers only for its own.
inline constexpr int kPictureHashVersion = 1;

/// The key of one file's entry.
struct PictureFileKey {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t mtimeNs = 0;
  std::int64_t ctimeNs = 0;
  std::string_view path;    // the full path's exact bytes
  std::string_view volume;  // the key of its file system (as the content cache keys it)
};

/// What hashing a file came to. Pictures that could not be hashed are kept
/// too (too large, too small, damaged), so a rescan does not try them again.
struct PictureFingerprint {
  DecodeStatus status = DecodeStatus::NotAPicture;
  PictureHash hash = 0;  // meaningful when status is Decoded
  int width = 0;         // the picture's shown size, when its header gave one
  int height = 0;
  bool operator==(const PictureFingerprint&) const = default;
};

class PictureHashStore {
 public:
  virtual ~PictureHashStore() = default;
  /// The fingerprint stored for exactly this key and kPictureHashVersion.
  virtual std::optional<PictureFingerprint> Lookup(const PictureFileKey& key) = 0;
  virtual void Store(const PictureFileKey& key, const PictureFingerprint& fingerprint) = 0;
};

/// Keeps nothing: every scan decodes every picture.
class NoPictureHashStore final : public PictureHashStore {
 public:
  std::optional<PictureFingerprint> Lookup(const PictureFileKey&) override { return std::nullopt; }
  void Store(const PictureFileKey&, const PictureFingerprint&) override {}
};

}  // namespace veltrix::pictures
