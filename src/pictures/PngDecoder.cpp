// PNG through libpng's simplified reader: every bit depth, palette and grey
// form comes out as 8-bit RGBA, laid over white here. An animated PNG shows
// its default image, the first frame.

#include <png.h>

#include <cstring>
#include <vector>

#include "pictures/Decoders.h"
#include "pictures/Luma.h"
#include "pictures/Orientation.h"

namespace veltrix::pictures {
namespace {

/// The orientation from an eXIf chunk before the picture data; 1 when none.
Orientation PngOrientation(Bytes bytes) {
  std::size_t at = 8;
  while (at + 12 <= bytes.size()) {
    const std::size_t length = (std::size_t{bytes[at]} << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3];
    const char* type = reinterpret_cast<const char*>(bytes.data() + at + 4);
    if (length > bytes.size() - at - 12) break;
    if (std::memcmp(type, "eXIf", 4) == 0) return TiffOrientation(bytes.subspan(at + 8, length));
    if (std::memcmp(type, "IDAT", 4) == 0) break;
    at += 12 + length;
  }
  return 1;
}

class PngDecoder final : public PictureDecoder {
 public:
  std::string_view name() const override { return "png"; }
  bool Recognizes(Bytes bytes, std::string_view) const override {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return bytes.size() >= 8 && std::memcmp(bytes.data(), kSignature, 8) == 0;
  }

  RawDecode Decode(Bytes bytes, const DecodeLimits& limits) const override {
    RawDecode result;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return result;
    result.width = static_cast<int>(image.width);
    result.height = static_cast<int>(image.height);
    if (const DecodeStatus verdict = SizeVerdict(image.width, image.height, limits); verdict != DecodeStatus::Decoded) {
      png_image_free(&image);
      result.status = verdict;
      return result;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
      png_image_free(&image);
      return result;
    }
    result.luma = GrayFromRgb(rgba.data(), result.width, result.height, 4, PNG_IMAGE_ROW_STRIDE(image));
    result.orientation = PngOrientation(bytes);
    result.status = DecodeStatus::Decoded;
    return result;
  }
};

}  // namespace

std::unique_ptr<PictureDecoder> MakePngDecoder() { return std::make_unique<PngDecoder>(); }

}  // namespace veltrix::pictures
