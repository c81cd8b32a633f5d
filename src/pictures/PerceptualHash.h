#pragma once

// The picture's fingerprint: a 64-bit DCT hash of its luminance.
//
//   1. The luminance is averaged down to 32 x 32 (each output pixel the mean
//      of the area it covers, fractions of source pixels weighted), which
//      also removes detail and noise finer than 1/32 of the picture.
//   2. A 2-D DCT-II of those 32 x 32 values.
//   3. The 8 x 8 lowest frequencies (u, v = 0..7, the constant term
//      included) are kept; bit 8v + u is 1 when coefficient (u, v) is above
//      the median of the 64.
//
// Resizing, recompression and a small change of brightness or contrast barely
// move the low frequencies, so such copies differ in a few bits; unrelated
// pictures differ in about half of them. The number of differing bits (the
// Hamming distance) is what the similarity levels compare.

#include <bit>
#include <cstdint>

#include "pictures/Picture.h"

namespace veltrix::pictures {

using PictureHash = std::uint64_t;

/// The hash of a grey image at least 1 x 1 (a decoder gives at least 64 x 64).
PictureHash PerceptualHash(const GrayImage& image);

/// The number of bits in which two hashes differ, 0 to 64.
inline int HashDistance(PictureHash a, PictureHash b) { return std::popcount(a ^ b); }

/// The grey image averaged down to `width` x `height` (step 1 above).
GrayImage AreaResize(const GrayImage& image, int width, int height);

}  // namespace veltrix::pictures
