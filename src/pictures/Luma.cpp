/*
 * Converts interleaved 8-bit RGB, RGBA and inverted CMYK samples to one luma byte per pixel with
 * Luma and OverWhite, and checks a header's size before any decoder allocates pixels. SizeVerdict
 * combines WithinPixelLimit and LargeEnough into one status.
 */
#include "pictures/Luma.h"

namespace veltrix::pictures {

void LumaOfRgb(const std::uint8_t* samples, int channels, std::size_t count, std::uint8_t* out) {
  if (channels == 4) {
    for (std::size_t i = 0; i < count; ++i, samples += 4) {
      const std::uint32_t a = samples[3];
      // Opaque pixels skip the blend. A fully transparent one becomes (0 + 65025 + 127) / 255 =
      // 255, white, whatever its colour.
      out[i] = a == 255 ? Luma(samples[0], samples[1], samples[2])
                        : Luma(OverWhite(samples[0], a), OverWhite(samples[1], a), OverWhite(samples[2], a));
    }
  } else {
    for (std::size_t i = 0; i < count; ++i, samples += 3) out[i] = Luma(samples[0], samples[1], samples[2]);
  }
}

void LumaOfInvertedCmyk(const std::uint8_t* samples, std::size_t count, std::uint8_t* out) {
  for (std::size_t i = 0; i < count; ++i, samples += 4) {
    const std::uint32_t k = samples[3];
    // For inverted samples, stored C, M and Y each times stored K over 255 give R, G and B; all
    // four at 255 give white.
    out[i] = Luma(samples[0] * k / 255, samples[1] * k / 255, samples[2] * k / 255);
  }
}

GrayImage GrayFromRgb(const std::uint8_t* samples, int width, int height, int channels, std::size_t stride) {
  GrayImage image;
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    // Source rows are `stride` bytes apart, while output rows are packed `width` apart.
    LumaOfRgb(samples + y * stride, channels, width, image.pixels.data() + static_cast<std::size_t>(y) * width);
  }
  return image;
}

DecodeStatus SizeVerdict(std::int64_t width, std::int64_t height, const DecodeLimits& limits) {
  // The checks run in order: a side of 0 or less is Damaged first. A 1 x 200,000,000 picture is
  // TooLarge rather than TooSmall.
  if (width <= 0 || height <= 0) return DecodeStatus::Damaged;
  if (!WithinPixelLimit(width, height, limits.maxPixels)) return DecodeStatus::TooLarge;
  if (!LargeEnough(width, height, limits.minSide)) return DecodeStatus::TooSmall;
  return DecodeStatus::Decoded;
}

bool WithinPixelLimit(std::int64_t width, std::int64_t height, std::int64_t maxPixels) {
  if (width <= 0 || height <= 0) return false;
  if (width > maxPixels || height > maxPixels) return false;
  // Dividing instead of multiplying avoids overflow. With 100,000,000 allowed, 10,000 x 10,000
  // passes (100,000,000 / 10,000 = 10,000), but 10,001 x 10,000 fails.
  return width <= maxPixels / height;
}

}  // namespace veltrix::pictures
