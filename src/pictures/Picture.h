#pragma once

// What decoding a picture gives the rest of the picture mode: the picture's
// own size (after its orientation is applied) and a small luminance image to
// hash, or the reason there is none.

#include <cstdint>
#include <string_view>
#include <vector>

namespace veltrix::pictures {

/// 8-bit luminance, row after row, no padding.
struct GrayImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;

  std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

enum class DecodeStatus {
  Decoded,
  NotAPicture,  // no decoder knows the bytes
  Damaged,      // a decoder knew the format and gave up (truncated, corrupt)
  TooLarge,     // the header claims more pixels than any picture is decoded with
  TooSmall,     // under the smallest size compared (left out, not a failure)
};

/// The limits every decoder keeps.
struct DecodeLimits {
  /// A picture claiming more pixels than this is refused from its header,
  /// before anything is allocated for it (a decompression bomb).
  std::int64_t maxPixels = 100'000'000;
  /// Pictures narrower or lower than this are left out; a decoder that can
  /// scale picks the smallest scale whose short side is still this long.
  int minSide = 64;
};

/// One decoded picture.
struct DecodedPicture {
  DecodeStatus status = DecodeStatus::NotAPicture;
  /// The picture's own size in pixels, as it is shown (rotated by its
  /// orientation), not the size it was decoded at.
  int width = 0;
  int height = 0;
  /// The luminance, possibly at a reduced scale, orientation applied.
  GrayImage luma;
  /// The decoder's name, for messages and the benchmark ("jpeg", "png", ...).
  std::string_view format;

  std::int64_t pixelCount() const { return static_cast<std::int64_t>(width) * height; }
};

/// EXIF orientation 1 to 8 (1: as stored). Values outside mean 1.
using Orientation = int;

}  // namespace veltrix::pictures
