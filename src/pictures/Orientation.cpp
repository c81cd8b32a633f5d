/*
 * Reads the EXIF orientation tag out of raw JPEG or TIFF bytes and remaps a grey image by it.
 * JpegOrientation walks the JPEG's marker segments up to the image data and hands the first Exif
 * APP1 payload to TiffOrientation. TiffOrientation reads the first IFD through TiffReader,
 * checking bounds before each read. Upright builds the turned image by finding, for each output
 * pixel, the stored pixel it shows.
 */
#include "pictures/Orientation.h"

#include <cstring>

namespace veltrix::pictures {
namespace {

// Reads 16- and 32-bit values in the byte order set from the header. U16 and U32 check no bounds,
// so callers run Has first.
struct TiffReader {
  Bytes bytes;
  bool little = true;

  // Written as a subtraction so that a huge `at` plus `length` cannot wrap around and pass.
  bool Has(std::size_t at, std::size_t length) const { return at <= bytes.size() && length <= bytes.size() - at; }
  std::uint32_t U16(std::size_t at) const {
    return little ? bytes[at] | (bytes[at + 1] << 8) : (bytes[at] << 8) | bytes[at + 1];
  }
  std::uint32_t U32(std::size_t at) const {
    return little ? U16(at) | (U16(at + 2) << 16) : (U16(at) << 16) | U16(at + 2);
  }
};

}  // namespace

Orientation TiffOrientation(Bytes tiff) {
  TiffReader reader{tiff};
  if (!reader.Has(0, 8)) return 1;
  if (tiff[0] == 'I' && tiff[1] == 'I') {
    reader.little = true;
  } else if (tiff[0] == 'M' && tiff[1] == 'M') {
    reader.little = false;
  } else {
    return 1;
  }
  // The value 42, in the file's byte order, must follow the byte-order mark.
  if (reader.U16(2) != 42) return 1;
  const std::size_t ifd = reader.U32(4);
  if (!reader.Has(ifd, 2)) return 1;
  const std::size_t count = reader.U16(ifd);
  for (std::size_t i = 0; i < count; ++i) {
    // Each IFD entry is 12 bytes (tag, type, count, value or offset), and the entries follow the
    // 2-byte entry count.
    const std::size_t entry = ifd + 2 + i * 12;
    if (!reader.Has(entry, 12)) return 1;
    if (reader.U16(entry) != 0x0112) continue;
    // SHORT, one value, kept in the first two bytes of the value field.
    if (reader.U16(entry + 2) != 3) return 1;
    // A single SHORT sits in the value field's first two bytes in both byte orders, so U16 at
    // entry + 8 is right for II and MM alike.
    const Orientation value = static_cast<Orientation>(reader.U16(entry + 8));
    return value >= 1 && value <= 8 ? value : 1;
  }
  return 1;
}

Orientation JpegOrientation(Bytes jpeg) {
  if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return 1;
  std::size_t at = 2;
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
    const std::uint8_t marker = jpeg[at + 1];
    // SOI, restart markers and TEM stand alone, with no length field after them.
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      at += 2;
      continue;
    }
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) break;  // the picture data: no EXIF past here
    // The big-endian length counts its own two bytes but not the marker, so the segment spans 2 +
    // length bytes from `at`.
    const std::size_t length = (jpeg[at + 2] << 8) | jpeg[at + 3];
    if (length < 2 || at + 2 + length > jpeg.size()) break;
    const Bytes payload = jpeg.subspan(at + 4, length - 2);
    if (marker == 0xE1 && payload.size() >= 6 && std::memcmp(payload.data(), "Exif\0\0", 6) == 0) {
      return TiffOrientation(payload.subspan(6));
    }
    // APP1 segments without the Exif header, and every other segment, are skipped whole.
    at += 2 + length;
  }
  return 1;
}

bool SwapsSides(Orientation orientation) { return orientation >= 5 && orientation <= 8; }

GrayImage Upright(const GrayImage& image, Orientation orientation) {
  // Orientation 1 and values outside 2 to 8 return an unchanged copy.
  if (orientation < 2 || orientation > 8) return image;
  const int w = image.width;
  const int h = image.height;
  GrayImage out;
  out.width = SwapsSides(orientation) ? h : w;
  out.height = SwapsSides(orientation) ? w : h;
  out.pixels.resize(image.pixels.size());
  // For each pixel of the output, the stored pixel it shows (x, y in the output).
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      int sx = x, sy = y;
      switch (orientation) {
        case 2: sx = w - 1 - x; sy = y; break;              // mirrored left-right
        case 3: sx = w - 1 - x; sy = h - 1 - y; break;      // turned half round
        case 4: sx = x; sy = h - 1 - y; break;              // mirrored top-bottom
        case 5: sx = y; sy = x; break;                      // transposed
        // Example with w = 3 and h = 2, giving a 2 x 3 output: output (0, 0) shows stored (0, 1),
        // the bottom-left pixel, which a clockwise quarter turn brings to the top-left.
        case 6: sx = y; sy = h - 1 - x; break;              // turned a quarter clockwise
        case 7: sx = w - 1 - y; sy = h - 1 - x; break;      // transversed
        case 8: sx = w - 1 - y; sy = x; break;              // turned a quarter anticlockwise
        default: break;
      }
      out.pixels[static_cast<std::size_t>(y) * out.width + x] = image.at(sx, sy);
    }
  }
  return out;
}

}  // namespace veltrix::pictures
