#pragma once

#include <cstdint>
#include <string_view>

namespace veltrix::scan {

/// How a group's members were found equal. A group whose verdict rests on
/// stored digests (wholly or in part) is never trusted without reading.
enum class GroupMatch : std::uint8_t {
  Bytes,    // every byte compared in this scan
  Digest,   // the same 128-bit digest, some of it from the content cache
  Sampled,  // the bytes at the sample positions
  /// Similar pictures: what the pictures show, not their bytes, which
  /// differ. A member leaves only for its group's reference picture.
  SimilarPicture,
};

/// "bytes", "digest", "sampled" or "similar-picture": the JSON list's word for it.
constexpr std::string_view GroupMatchName(GroupMatch match) {
  switch (match) {
    case GroupMatch::Bytes: return "bytes";
    case GroupMatch::Digest: return "digest";
    case GroupMatch::SimilarPicture: return "similar-picture";
    case GroupMatch::Sampled: break;
  }
  return "sampled";
}

/// What a similar-pictures group knows of a member: its size in pixels as
/// shown, and how many hash bits it differs in from the group's reference
/// (0 for the reference). All 0 for a file matched by its bytes.
struct PictureFacts {
  int width = 0;
  int height = 0;
  int distance = 0;
  std::int64_t pixels() const { return static_cast<std::int64_t>(width) * height; }
  bool operator==(const PictureFacts&) const = default;
};

}  // namespace veltrix::scan
