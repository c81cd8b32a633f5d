// Camera RAW (CR2, NEF, ARW, DNG, ORF, RW2) through libraw, reading only the
// preview the camera embedded: never the sensor data, which would cost a
// hundred times more and show the same picture.

#include <libraw/libraw.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "pictures/Decoders.h"
#include "pictures/Luma.h"

namespace veltrix::pictures {
namespace {

// A TIFF header is 8 bytes: "II" followed by 42 in little-endian order, or "MM" followed by 42 in
// big-endian order.
bool IsTiff(Bytes bytes) {
  return bytes.size() >= 8 && ((bytes[0] == 'I' && bytes[1] == 'I' && bytes[2] == 42 && bytes[3] == 0) ||
                               (bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && bytes[3] == 42));
}

// The comparison is exact, so only these upper-case spellings match.
bool IsRawExtension(std::string_view extension) {
  static constexpr std::array<std::string_view, 6> kRaw = {"CR2", "NEF", "ARW", "DNG", "ORF", "RW2"};
  return std::find(kRaw.begin(), kRaw.end(), extension) != kRaw.end();
}

/// libraw's flip (0, 3, 5, 6) as an EXIF orientation.
Orientation FromFlip(int flip) {
  // Flip 5 becomes orientation 8 and flips 3 and 6 keep their numbers; 0 and any other value mean
  // no rotation.
  switch (flip) {
    case 3: return 3;
    case 5: return 8;
    case 6: return 6;
    default: return 1;
  }
}

// The deleter hands libraw's own thumbnail buffer back through dcraw_clear_mem, and it runs on
// every early return in Decode.
struct ThumbFree {
  void operator()(libraw_processed_image_t* image) const { LibRaw::dcraw_clear_mem(image); }
};

class RawDecoder final : public PictureDecoder {
 public:
  std::string_view name() const override { return "raw"; }
  // CR2 has "CR" at byte 8 of a TIFF header, ORF and RW2 have their own magic bytes, and any other
  // TIFF-based raw is accepted only by its extension, because its header is a plain TIFF.
  bool Recognizes(Bytes bytes, std::string_view extension) const override {
    if (bytes.size() < 16) return false;
    const bool cr2 = IsTiff(bytes) && bytes[8] == 'C' && bytes[9] == 'R';
    const bool orf = std::memcmp(bytes.data(), "IIRO", 4) == 0 || std::memcmp(bytes.data(), "IIRS", 4) == 0 ||
                     std::memcmp(bytes.data(), "MMOR", 4) == 0;
    const bool rw2 = std::memcmp(bytes.data(), "IIU\0", 4) == 0;
    return cr2 || orf || rw2 || (IsTiff(bytes) && IsRawExtension(extension));
  }

  RawDecode Decode(Bytes bytes, const DecodeLimits& limits) const override {
    RawDecode result;
    auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
    // libraw takes a writable pointer but does not write through it.
    if (raw->open_buffer(const_cast<std::uint8_t*>(bytes.data()), bytes.size()) != LIBRAW_SUCCESS) return result;
    // Only the embedded preview is unpacked, never the sensor data.
    if (raw->unpack_thumb() != LIBRAW_SUCCESS) return result;
    const libraw_thumbnail_t& thumb = raw->imgdata.thumbnail;
    // The flip is read once because both preview branches below need it.
    const Orientation orientation = FromFlip(raw->imgdata.sizes.flip);
    if (thumb.tformat == LIBRAW_THUMBNAIL_JPEG && thumb.thumb != nullptr && thumb.tlength > 0) {
      const Bytes preview(reinterpret_cast<const std::uint8_t*>(thumb.thumb), thumb.tlength);
      // The JPEG decoder applies the limits itself, and its status carries through to the check
      // below.
      result = DecodeJpegBytes(preview, limits);
    } else if (thumb.tformat == LIBRAW_THUMBNAIL_BITMAP) {
      // The pixel limit is checked before dcraw_make_mem_thumb, so an oversized bitmap is never
      // built.
      if (!WithinPixelLimit(thumb.twidth, thumb.theight, limits.maxPixels)) {
        result.status = DecodeStatus::TooLarge;
        return result;
      }
      int error = 0;
      std::unique_ptr<libraw_processed_image_t, ThumbFree> bitmap(raw->dcraw_make_mem_thumb(&error));
      // Only 8-bit, three-colour bitmaps with at least width × height × 3 bytes of data are
      // accepted; anything else returns the result as first made.
      if (!bitmap || bitmap->type != LIBRAW_IMAGE_BITMAP || bitmap->bits != 8 || bitmap->colors != 3 ||
          bitmap->data_size < std::size_t{bitmap->width} * bitmap->height * 3) {
        return result;
      }
      result.width = bitmap->width;
      result.height = bitmap->height;
      if (!LargeEnough(result.width, result.height, limits.minSide)) {
        result.status = DecodeStatus::TooSmall;
        return result;
      }
      result.luma = GrayFromRgb(bitmap->data, bitmap->width, bitmap->height, 3, std::size_t{bitmap->width} * 3);
      result.status = DecodeStatus::Decoded;
    } else {
      return result;
    }
    if (result.status != DecodeStatus::Decoded) return result;
    // The raw file's flip replaces whatever orientation the JPEG preview reported.
    result.orientation = orientation;
    // The photo's own size is the sensor's picture, not the preview's.
    const int rawWidth = raw->imgdata.sizes.width;
    const int rawHeight = raw->imgdata.sizes.height;
    // The sensor size wins only when neither side is smaller than the preview's. For example, a
    // 1616×1080 preview of a 6000×4000 sensor reports 6000×4000, while sizes of 0 keep the
    // preview's.
    if (rawWidth >= result.width && rawHeight >= result.height) {
      result.width = rawWidth;
      result.height = rawHeight;
    }
    return result;
  }
};

}  // namespace

std::unique_ptr<PictureDecoder> MakeRawDecoder() { return std::make_unique<RawDecoder>(); }

}  // namespace veltrix::pictures
