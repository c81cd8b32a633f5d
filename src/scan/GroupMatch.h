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

}  // namespace veltrix::scan
