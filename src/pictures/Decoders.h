#pragma once

// The decoders of this build, one per library. PictureDecoding.cpp lists them;
// tests and the benchmark reach a single one here.

#include <memory>

#include "pictures/PictureDecoder.h"

namespace veltrix::pictures {

/// JPEG through TurboJPEG, scaled in the DCT domain (1/8, 1/4, 1/2).
std::unique_ptr<PictureDecoder> MakeJpegDecoder();
/// PNG through libpng (first frame of an APNG).
std::unique_ptr<PictureDecoder> MakePngDecoder();
/// WebP through libwebp (first frame of an animation).
std::unique_ptr<PictureDecoder> MakeWebpDecoder();
/// HEIC, HEIF and AVIF through libheif (the primary image).
std::unique_ptr<PictureDecoder> MakeHeifDecoder();
/// Camera RAW through libraw: the embedded preview only, never the sensor data.
std::unique_ptr<PictureDecoder> MakeRawDecoder();
/// GIF through giflib (first frame).
std::unique_ptr<PictureDecoder> MakeGifDecoder();
/// TIFF through libtiff (first page).
std::unique_ptr<PictureDecoder> MakeTiffDecoder();
/// Uncompressed BMP (8, 24 and 32 bits), read here.
std::unique_ptr<PictureDecoder> MakeBmpDecoder();

/// The JPEG decoder's work, for the RAW decoder's embedded JPEG previews.
RawDecode DecodeJpegBytes(Bytes bytes, const DecodeLimits& limits);

/// The smallest of 1/8, 1/4, 1/2 and 1 (as a denominator: 8, 4, 2, 1) at which
/// a `width` x `height` picture keeps a short side of at least `minSide`.
int JpegScaleDenominator(int width, int height, int minSide);

}  // namespace veltrix::pictures
