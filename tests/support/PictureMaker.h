#pragma once

// Test pictures made with Qt from a fixed seed, and the copies a photo
// collection holds of them (resized, recompressed, cropped, brightened,
// re-exported, rotated by tag, HEIC). Shared by tests/pictures and the
// picture benchmark. Needs a QGuiApplication (EnsureGuiApplication).

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

namespace veltrix::testing {

/// Creates the process's QGuiApplication on the offscreen platform if there
/// is none (text needs fonts, fonts need the application).
void EnsureGuiApplication();

/// Two ways of making pictures: the levels are tuned on the first and
/// checked on the second, which the tuning never saw.
enum class PictureGenerator {
  Tuning,   // rectangles, ellipses, linear gradients, words, fine grain
  HeldOut,  // polygons, arcs and thick lines, radial gradients, blotches and speckle
};

/// A picture of `width` x `height` drawn from `seed`: the same seed gives
/// the same pixels.
QImage MakeSourcePicture(PictureGenerator generator, std::uint32_t seed, int width = 1200, int height = 900);

enum class Variant {
  Resized50,    // half the width and height, JPEG q90
  Resized25,    // a quarter, JPEG q90
  JpegQ95,
  JpegQ40,
  Cropped3,     // 3% cut from the right side, JPEG q90
  Brighter8,    // every channel 8% brighter, JPEG q90
  Png,          // the picture as PNG
  ExifRotated,  // stored turned a quarter anticlockwise, with orientation 6 (shows upright), JPEG q90
  Heic,         // through libheif's HEVC encoder (when the build has one)
};

/// All variants, in this order.
const std::vector<Variant>& AllVariants();
const char* VariantName(Variant variant);

/// An encoded file: its bytes and its extension (no dot).
struct EncodedPicture {
  QByteArray bytes;
  std::string extension;
};

/// The source as the original file: JPEG q92.
EncodedPicture EncodeSource(const QImage& source);
/// The variant's file; empty bytes when it can't be made (no HEIC encoder).
EncodedPicture MakeVariant(const QImage& source, Variant variant);

QByteArray EncodeJpeg(const QImage& image, int quality);
QByteArray EncodePng(const QImage& image);
/// A JPEG with an EXIF APP1 segment holding only the orientation tag.
QByteArray EncodeJpegWithOrientation(const QImage& stored, int quality, int orientation);
/// A CMYK JPEG (Adobe's inverted samples, as Photoshop writes them) showing `image`.
QByteArray EncodeCmykJpeg(const QImage& image, int quality);
/// HEIC through libheif; empty when the build has no HEVC encoder.
QByteArray EncodeHeic(const QImage& image, int quality);
/// AVIF through libheif; empty when the build has no AV1 encoder.
QByteArray EncodeAvif(const QImage& image, int quality);
/// A GIF of grey levels through giflib; each further frame is drawn after
/// the first (an animation whose first frame is `frames[0]`).
QByteArray EncodeGreyGif(const std::vector<QImage>& frames);
/// An animated WebP (lossless) whose frames are `frames`, in order.
QByteArray EncodeAnimatedWebp(const std::vector<QImage>& frames);
/// A TIFF with one page per picture, RGB, uncompressed.
QByteArray EncodeMultipageTiff(const std::vector<QImage>& pages);

}  // namespace veltrix::testing
