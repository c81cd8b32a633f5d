// JPEG through TurboJPEG. The picture is decoded straight to its luminance
// (the Y the file stores), at the smallest DCT scale that keeps 64 pixels on
// the short side: a 12-megapixel photo is decoded at 1/8, 500 x 375.

#include <turbojpeg.h>

#include <memory>
#include <string_view>
#include <vector>

#include "pictures/Decoders.h"
#include "pictures/Luma.h"
#include "pictures/Orientation.h"

namespace veltrix::pictures {
namespace {

struct TjFree {
  void operator()(void* handle) const { tjDestroy(handle); }
};
using TjHandle = std::unique_ptr<void, TjFree>;

class JpegDecoder final : public PictureDecoder {
 public:
  std::string_view name() const override { return "jpeg"; }
  bool Recognizes(Bytes bytes, std::string_view) const override {
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
  }
  RawDecode Decode(Bytes bytes, const DecodeLimits& limits) const override { return DecodeJpegBytes(bytes, limits); }
};

}  // namespace

int JpegScaleDenominator(int width, int height, int minSide) {
  const int shortSide = width < height ? width : height;
  for (int denominator : {8, 4, 2}) {
    // TJSCALED rounds up: ceil(side / denominator).
    if ((shortSide + denominator - 1) / denominator >= minSide) return denominator;
  }
  return 1;
}

RawDecode DecodeJpegBytes(Bytes bytes, const DecodeLimits& limits) {
  RawDecode result;
  TjHandle handle(tjInitDecompress());
  if (!handle) return result;
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(handle.get(), bytes.data(), static_cast<unsigned long>(bytes.size()), &width, &height,
                          &subsampling, &colorspace) != 0) {
    return result;
  }
  result.width = width;
  result.height = height;
  if (const DecodeStatus verdict = SizeVerdict(width, height, limits); verdict != DecodeStatus::Decoded) {
    result.status = verdict;
    return result;
  }
  const int denominator = JpegScaleDenominator(width, height, limits.minSide);
  const tjscalingfactor scale{1, denominator};
  const int scaledWidth = TJSCALED(width, scale);
  const int scaledHeight = TJSCALED(height, scale);
  const bool cmyk = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
  const int format = cmyk ? TJPF_CMYK : TJPF_GRAY;
  const std::size_t samples = static_cast<std::size_t>(scaledWidth) * scaledHeight * (cmyk ? 4 : 1);
  std::vector<std::uint8_t> buffer(samples);
  // Many cameras' and editors' files raise a harmless warning (extraneous
  // bytes before a marker) and decode in full. A file cut short also decodes,
  // grey below the cut: that one is damaged, not a picture to compare.
  if (tjDecompress2(handle.get(), bytes.data(), static_cast<unsigned long>(bytes.size()), buffer.data(),
                    scaledWidth, 0, scaledHeight, format, TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE) != 0) {
    if (tjGetErrorCode(handle.get()) == TJERR_FATAL) return result;
    const std::string_view warning = tjGetErrorStr2(handle.get());
    if (warning.find("Premature end") != std::string_view::npos) return result;
  }
  result.luma.width = scaledWidth;
  result.luma.height = scaledHeight;
  if (cmyk) {
    result.luma.pixels.resize(static_cast<std::size_t>(scaledWidth) * scaledHeight);
    LumaOfInvertedCmyk(buffer.data(), result.luma.pixels.size(), result.luma.pixels.data());
  } else {
    result.luma.pixels = std::move(buffer);
  }
  result.orientation = JpegOrientation(bytes);
  result.status = DecodeStatus::Decoded;
  return result;
}

std::unique_ptr<PictureDecoder> MakeJpegDecoder() { return std::make_unique<JpegDecoder>(); }

}  // namespace veltrix::pictures
