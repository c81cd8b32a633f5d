#include "pictures/PictureDecoder.h"

#include <algorithm>
#include <string>

#include "pictures/Decoders.h"
#include "pictures/Orientation.h"

namespace veltrix::pictures {

const std::vector<std::unique_ptr<PictureDecoder>>& AllDecoders() {
  // RAW before TIFF: a camera's RAW file is a TIFF structure whose main
  // picture is the sensor data; its preview is what is compared.
  static const std::vector<std::unique_ptr<PictureDecoder>> decoders = [] {
    std::vector<std::unique_ptr<PictureDecoder>> list;
    list.push_back(MakeJpegDecoder());
    list.push_back(MakePngDecoder());
    list.push_back(MakeWebpDecoder());
    list.push_back(MakeHeifDecoder());
    list.push_back(MakeGifDecoder());
    list.push_back(MakeBmpDecoder());
    list.push_back(MakeRawDecoder());
    list.push_back(MakeTiffDecoder());
    return list;
  }();
  return decoders;
}

DecodedPicture DecodePicture(Bytes bytes, std::string_view extension, const DecodeLimits& limits) {
  std::string upper(extension);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); });
  DecodedPicture picture;
  for (const auto& decoder : AllDecoders()) {
    if (!decoder->Recognizes(bytes, upper)) continue;
    RawDecode raw = decoder->Decode(bytes, limits);
    picture.status = raw.status;
    picture.format = decoder->name();
    const bool quarter = SwapsSides(raw.orientation);
    picture.width = quarter ? raw.height : raw.width;
    picture.height = quarter ? raw.width : raw.height;
    if (raw.status == DecodeStatus::Decoded) {
      picture.luma = Upright(raw.luma, raw.orientation);
      return picture;
    }
    // A RAW file whose preview can't be had may still be a plain TIFF; any
    // other verdict (too large, too small) is final.
    if (raw.status != DecodeStatus::Damaged) return picture;
  }
  return picture;
}

const std::vector<std::string_view>& PictureExtensions() {
  static const std::vector<std::string_view> extensions = {
      "JPG", "JPEG", "JPE", "PNG", "WEBP", "HEIC", "HEIF", "AVIF", "GIF", "BMP", "TIF", "TIFF",
      "CR2", "NEF", "ARW", "DNG", "ORF", "RW2"};
  return extensions;
}

}  // namespace veltrix::pictures
