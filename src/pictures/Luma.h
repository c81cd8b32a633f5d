#pragma once

// Turning decoded colour samples into the luminance the hash works on, the
// same way for every format: BT.601 luma of the gamma-encoded samples (the Y
// a JPEG stores), so a PNG and its JPEG export give the same grey values.

#include <cstddef>
#include <cstdint>

#include "pictures/Picture.h"

namespace veltrix::pictures {

/// Y of one 8-bit RGB sample, rounded (libjpeg's fixed-point weights).
inline std::uint8_t Luma(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return static_cast<std::uint8_t>((19595 * r + 38470 * g + 7471 * b + 32768) >> 16);
}

/// A sample with straight alpha laid over white.
inline std::uint32_t OverWhite(std::uint32_t value, std::uint32_t alpha) {
  return (value * alpha + 255 * (255 - alpha) + 127) / 255;
}

/// Luminance of `count` pixels of 3 (RGB) or 4 (RGBA, straight alpha laid
/// over white) interleaved 8-bit samples.
void LumaOfRgb(const std::uint8_t* samples, int channels, std::size_t count, std::uint8_t* out);

/// Luminance of inverted CMYK samples (as Adobe's CMYK JPEGs store them).
void LumaOfInvertedCmyk(const std::uint8_t* samples, std::size_t count, std::uint8_t* out);

/// A grey image of `width` x `height` from interleaved RGB or RGBA rows.
GrayImage GrayFromRgb(const std::uint8_t* samples, int width, int height, int channels, std::size_t stride);

/// True when a picture of this size may be decoded: its pixel count within
/// `maxPixels` (no overflow on the way).
bool WithinPixelLimit(std::int64_t width, std::int64_t height, std::int64_t maxPixels);

/// True when both sides reach `minSide`.
inline bool LargeEnough(std::int64_t width, std::int64_t height, int minSide) {
  return width >= minSide && height >= minSide;
}

/// What a header's size says before decoding: Decoded when the picture may
/// be decoded; Damaged for a side of 0 or less; TooLarge past the pixel
/// limit; TooSmall under the smallest side compared.
DecodeStatus SizeVerdict(std::int64_t width, std::int64_t height, const DecodeLimits& limits);

}  // namespace veltrix::pictures
