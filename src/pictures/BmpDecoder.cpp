// Uncompressed Windows bitmaps, read here: 8-bit with a palette, 24 and 32
// bits (the fourth byte is not taken as alpha: most writers leave it 0).
// Compressed and other forms are left undecoded.

#include <cstdlib>
#include <cstring>

#include "pictures/Decoders.h"
#include "pictures/Luma.h"

namespace veltrix::pictures {
namespace {

// Little-endian reads, which is how every BMP field is stored. Callers must have checked that at +
// 1, or at + 3 for U32, lies inside the bytes.
std::uint32_t U16(Bytes b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
std::uint32_t U32(Bytes b, std::size_t at) { return U16(b, at) | (U16(b, at + 2) << 16); }

class BmpDecoder final : public PictureDecoder {
 public:
  std::string_view name() const override { return "bmp"; }
  bool Recognizes(Bytes bytes, std::string_view) const override {
    // 26 bytes reach the end of the width field at 18 and the height field at 22 that follow the
    // 'BM' tag.
    return bytes.size() >= 26 && bytes[0] == 'B' && bytes[1] == 'M';
  }

  RawDecode Decode(Bytes bytes, const DecodeLimits& limits) const override {
    RawDecode result;
    // 54 bytes cover the 14-byte file header and a 40-byte info header, so every fixed field read
    // below, up to the colour count at 46, lies inside the buffer.
    if (bytes.size() < 54) return result;
    const std::size_t dataAt = U32(bytes, 10);
    const std::size_t headerSize = U32(bytes, 14);
    if (headerSize < 40 || 14 + headerSize > bytes.size()) return result;
    const std::int64_t width = static_cast<std::int32_t>(U32(bytes, 18));
    const std::int32_t signedHeight = static_cast<std::int32_t>(U32(bytes, 22));
    const std::int64_t height = std::llabs(static_cast<std::int64_t>(signedHeight));
    // A positive height means rows are stored bottom row first; a negative height means top row
    // first.
    const bool bottomUp = signedHeight > 0;
    const std::uint32_t bits = U16(bytes, 28);
    const std::uint32_t compression = U32(bytes, 30);
    result.width = static_cast<int>(width > 0 && width < INT32_MAX ? width : 0);
    result.height = static_cast<int>(height < INT32_MAX ? height : 0);
    if (const DecodeStatus verdict = SizeVerdict(width, height, limits); verdict != DecodeStatus::Decoded) {
      result.status = verdict;
      return result;
    }
    // BI_RGB, or BI_BITFIELDS with the usual masks for 32 bits.
    if (!(compression == 0 || (compression == 3 && bits == 32)) || !(bits == 8 || bits == 24 || bits == 32)) {
      return result;
    }
    // Rows are padded to a multiple of four bytes: a 3-pixel 24-bit row holds 9 bytes of data but
    // takes 12.
    const std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    if (dataAt > bytes.size() || stride * height > bytes.size() - dataAt) return result;  // cut short
    std::uint8_t palette[256] = {};
    if (bits == 8) {
      const std::size_t paletteAt = 14 + headerSize;
      // A colour count of 0, or one above 256, means a full 256-entry palette. Entries are 4 bytes
      // in blue, green, red order, and entries past the count stay 0.
      std::uint32_t colours = U32(bytes, 46);
      if (colours == 0 || colours > 256) colours = 256;
      if (paletteAt + colours * 4 > dataAt) return result;
      for (std::uint32_t i = 0; i < colours; ++i) {
        const std::size_t at = paletteAt + i * 4;
        palette[i] = Luma(bytes[at + 2], bytes[at + 1], bytes[at]);
      }
    }
    result.luma.width = static_cast<int>(width);
    result.luma.height = static_cast<int>(height);
    result.luma.pixels.resize(static_cast<std::size_t>(width) * height);
    for (std::int64_t y = 0; y < height; ++y) {
      // Output row 0 is always the top of the picture, so bottom-up files are read starting from
      // their last stored row.
      const std::uint8_t* row = bytes.data() + dataAt + stride * (bottomUp ? height - 1 - y : y);
      std::uint8_t* out = result.luma.pixels.data() + y * width;
      for (std::int64_t x = 0; x < width; ++x) {
        if (bits == 8) {
          out[x] = palette[row[x]];
        } else {
          // Pixel bytes come in blue, green, red order; for 32 bits the fourth byte is skipped by
          // the 4-byte step.
          const std::uint8_t* p = row + x * (bits / 8);
          out[x] = Luma(p[2], p[1], p[0]);
        }
      }
    }
    result.status = DecodeStatus::Decoded;
    return result;
  }
};

}  // namespace

// The caller owns the returned decoder.
std::unique_ptr<PictureDecoder> MakeBmpDecoder() { return std::make_unique<BmpDecoder>(); }

}  // namespace veltrix::pictures
