#pragma once

// The one interface every picture format is decoded through, and the list of
// the formats this build decodes. A decoder works on the file's bytes in
// memory; it never opens a file itself.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "pictures/Picture.h"

namespace veltrix::pictures {

using Bytes = std::span<const std::uint8_t>;

/// What a decoder hands back before the orientation is applied.
struct RawDecode {
  DecodeStatus status = DecodeStatus::Damaged;
  int width = 0;   // the picture's stored size (before orientation)
  int height = 0;
  GrayImage luma;  // possibly scaled down
  Orientation orientation = 1;
};

class PictureDecoder {
 public:
  virtual ~PictureDecoder() = default;
  /// A short lower-case name: "jpeg", "png", "webp", "heif", "raw", ...
  virtual std::string_view name() const = 0;
  /// True when the bytes begin like this decoder's format. `extension` (the
  /// file's, upper case, no dot) only settles what the bytes cannot: a camera
  /// RAW file is a TIFF structure too.
  virtual bool Recognizes(Bytes bytes, std::string_view extension) const = 0;
  /// Decodes the first frame (or page) to luminance: alpha over white, CMYK
  /// and 16-bit samples converted. Checks the pixel count from the header
  /// against `limits` before allocating anything for the pixels, and
  /// reports a picture under `limits.minSide` as TooSmall without decoding it.
  virtual RawDecode Decode(Bytes bytes, const DecodeLimits& limits) const = 0;
};

/// Every decoder of this build, in the order they are asked.
const std::vector<std::unique_ptr<PictureDecoder>>& AllDecoders();

/// Finds the decoder that recognises the bytes, decodes, applies the
/// orientation and checks the size: the one entry point for a picture.
/// `extension`: the file's, in any case, without the dot.
DecodedPicture DecodePicture(Bytes bytes, std::string_view extension, const DecodeLimits& limits = {});

/// The extensions (upper case, without the dot) of the pictures the
/// similar-pictures mode looks at.
const std::vector<std::string_view>& PictureExtensions();

}  // namespace veltrix::pictures
