#include "pictures/PictureHashing.h"

#include "pictures/PerceptualHash.h"

namespace veltrix::pictures {

PictureFingerprint FingerprintOf(Bytes bytes, std::string_view extension, const DecodeLimits& limits) {
  DecodedPicture picture = DecodePicture(bytes, extension, limits);
  PictureFingerprint fingerprint;
  fingerprint.status = picture.status;
  fingerprint.width = picture.width;
  fingerprint.height = picture.height;
  if (picture.status == DecodeStatus::Decoded) {
    // A decoder may hand back a sliver of a frame (an animation's first
    // frame far smaller than its screen): too little to compare.
    if (picture.luma.width < 8 || picture.luma.height < 8) {
      fingerprint.status = DecodeStatus::Damaged;
    } else {
      fingerprint.hash = PerceptualHash(picture.luma);
    }
  }
  return fingerprint;
}

std::string_view ExtensionOf(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

}  // namespace veltrix::pictures
