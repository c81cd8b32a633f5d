// Each format of the build decodes to the same picture; hostile files are
// refused before anything large is allocated, and counted as what they are.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include "PictureTestSupport.h"
#include "pictures/Decoders.h"
#include "pictures/PerceptualHash.h"
#include "pictures/PictureHashing.h"
#include "pictures/SimilarityLevel.h"

namespace veltrix::pictures {
namespace {

using testing::AsBytes;
using testing::PngHeaderClaiming;
using veltrix::testing::EncodeJpeg;
using veltrix::testing::EncodePng;
using veltrix::testing::MakeSourcePicture;
using veltrix::testing::PictureGenerator;

// Encodes through Qt's image writers into memory, and a quality of -1 leaves the writer's default.
// A failed save is recorded as a test failure, but the function still returns whatever bytes were
// written, possibly none.
QByteArray EncodeWith(const QImage& image, const char* format, int quality = -1) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format, quality)) << format;
  return bytes;
}

// Builds one 640 x 480 source picture for the whole suite and fingerprints its PNG encoding. That
// lossless hash is the reference every other encoding is measured against. source_ lives from
// SetUpTestSuite until TearDownTestSuite.
class DecodingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    source_ = new QImage(MakeSourcePicture(PictureGenerator::Tuning, 7, 640, 480));
    const QByteArray png = EncodePng(*source_);
    reference_ = FingerprintOf(AsBytes(png), "png").hash;
  }
  static void TearDownTestSuite() { delete source_; }
  static QImage* source_;
  static PictureHash reference_;
};
QImage* DecodingTest::source_ = nullptr;
PictureHash DecodingTest::reference_ = 0;

// Each case gives the extension passed to the decoder and the format name it should report; HEIC
// and AVIF both report "heif". Every encoding, lossy ones included, must decode at 640 x 480 and
// hash within the NearlyIdentical distance of the PNG reference.
TEST_F(DecodingTest, EveryFormatGivesTheSamePictureAndSize) {
  struct Case {
    const char* name;
    QByteArray bytes;
    const char* extension;
    std::string_view format;
  };
  const QImage withAlpha = [&] {
    // Fully opaque alpha: laid over white it is the picture itself.
    QImage image = source_->convertToFormat(QImage::Format_ARGB32);
    return image;
  }();
  // RGBA64 gives a PNG with 16 bits per channel.
  const QImage sixteenBit = source_->convertToFormat(QImage::Format_RGBA64);
  std::vector<Case> cases = {
      {"JPEG", EncodeJpeg(*source_, 92), "jpg", "jpeg"},
      {"PNG", EncodePng(*source_), "png", "png"},
      {"PNG with alpha", EncodePng(withAlpha), "png", "png"},
      {"16-bit PNG", EncodePng(sixteenBit), "png", "png"},
      {"CMYK JPEG", veltrix::testing::EncodeCmykJpeg(*source_, 92), "jpg", "jpeg"},
      {"BMP", EncodeWith(*source_, "BMP"), "bmp", "bmp"},
      {"WebP", EncodeWith(*source_, "WEBP", 90), "webp", "webp"},
      {"TIFF", EncodeWith(*source_, "TIFF"), "tif", "tiff"},
      {"HEIC", veltrix::testing::EncodeHeic(*source_, 85), "heic", "heif"},
      {"AVIF", veltrix::testing::EncodeAvif(*source_, 85), "avif", "heif"},
  };
  for (const Case& c : cases) {
    // Empty bytes mean this format could not be encoded. That case fails on its own and the loop
    // goes on to the others.
    if (c.bytes.isEmpty()) {
      ADD_FAILURE() << c.name << ": could not be made";
      continue;
    }
    const DecodedPicture picture = DecodePicture(AsBytes(c.bytes), c.extension);
    // ASSERT ends the test here, because the size and hash checks would mean nothing for an
    // undecoded picture.
    ASSERT_EQ(picture.status, DecodeStatus::Decoded) << c.name;
    EXPECT_EQ(picture.format, c.format) << c.name;
    EXPECT_EQ(picture.width, 640) << c.name;
    EXPECT_EQ(picture.height, 480) << c.name;
    // FingerprintOf decodes the bytes again by itself, and its hash, not the picture decoded
    // above, is what gets compared.
    const PictureHash hash = FingerprintOf(AsBytes(c.bytes), c.extension).hash;
    EXPECT_LE(HashDistance(hash, reference_), MaxDistance(SimilarityLevel::NearlyIdentical)) << c.name;
  }
}

TEST_F(DecodingTest, AnAnimationIsComparedByItsFirstFrame) {
  const QImage other = MakeSourcePicture(PictureGenerator::HeldOut, 8, 640, 480);
  // The first frame is the source and the next two show an unrelated picture, so the hash reveals
  // which frame was used.
  const QByteArray gif = veltrix::testing::EncodeGreyGif({*source_, other, other});
  const PictureFingerprint print = FingerprintOf(AsBytes(gif), "gif");
  ASSERT_EQ(print.status, DecodeStatus::Decoded);
  EXPECT_EQ(print.width, 640);
  EXPECT_EQ(print.height, 480);
  // Grey levels as Qt weighs them, not as the hash does: close, not equal.
  EXPECT_LE(HashDistance(print.hash, reference_), MaxDistance(SimilarityLevel::VerySimilar));
  const PictureHash second = FingerprintOf(AsBytes(EncodePng(other)), "png").hash;
  // Being farther than LooselySimilar from the later frames' picture shows that those frames
  // played no part.
  EXPECT_GT(HashDistance(print.hash, second), MaxDistance(SimilarityLevel::LooselySimilar));
}

TEST_F(DecodingTest, AnimatedWebpAndMultipageTiffAreComparedByTheirFirstFrame) {
  const QImage other = MakeSourcePicture(PictureGenerator::HeldOut, 8, 640, 480);
  const PictureHash second = FingerprintOf(AsBytes(EncodePng(other)), "png").hash;
  const std::pair<QByteArray, const char*> files[] = {
      {veltrix::testing::EncodeAnimatedWebp({*source_, other}), "webp"},
      {veltrix::testing::EncodeMultipageTiff({*source_, other}), "tif"},
  };
  // Animated WebP and multipage TIFF go through FingerprintOf as plain files and must, like the
  // GIF, hash as their first frame.
  for (const auto& [bytes, extension] : files) {
    ASSERT_FALSE(bytes.isEmpty()) << extension;
    const PictureFingerprint print = FingerprintOf(AsBytes(bytes), extension);
    ASSERT_EQ(print.status, DecodeStatus::Decoded) << extension;
    EXPECT_LE(HashDistance(print.hash, reference_), MaxDistance(SimilarityLevel::NearlyIdentical)) << extension;
    EXPECT_GT(HashDistance(print.hash, second), MaxDistance(SimilarityLevel::LooselySimilar)) << extension;
  }
}

TEST_F(DecodingTest, TransparencyIsLaidOverWhite) {
  QImage clear(200, 200, QImage::Format_ARGB32);
  clear.fill(Qt::transparent);
  // Fully transparent pixels laid over white must give luma 255 everywhere, for PNG and WebP
  // alike.
  for (const auto& [bytes, extension] : {std::pair{EncodePng(clear), "png"}, std::pair{EncodeWith(clear, "WEBP", 100), "webp"}}) {
    const DecodedPicture picture = DecodePicture(AsBytes(bytes), extension);
    ASSERT_EQ(picture.status, DecodeStatus::Decoded) << extension;
    for (std::uint8_t value : picture.luma.pixels) ASSERT_EQ(value, 255) << extension;
  }
}

TEST_F(DecodingTest, JpegIsDecodedAtTheSmallestScaleKeeping64PixelsOnTheShortSide) {
  struct Case {
    int width, height, denominator;
  };
  // The denominator is the largest of 8, 4, 2 and 1 for which the short side, divided and rounded
  // up, stays at least 64. 505 / 8 rounds up to 64 and keeps 8, while 504 / 8 is 63, so 4 is used.
  // 127 / 2 rounds up to 64, but 126 / 2 is 63, so 1 is used.
  const Case cases[] = {{4000, 3000, 8}, {1200, 900, 8}, {640, 480, 4}, {300, 500, 4},
                        {200, 200, 2},   {128, 1000, 2}, {127, 127, 2}, {126, 126, 1}, {64, 64, 1}, {512, 512, 8}, {505, 600, 8}, {504, 600, 4}};
  for (const Case& c : cases) {
    EXPECT_EQ(JpegScaleDenominator(c.width, c.height, 64), c.denominator) << c.width << "x" << c.height;
  }
  // For 640 x 480 the short side at 1/8 would be 60, so 1/4 is used and the luma plane comes out
  // at 160 x 120.
  const DecodedPicture picture = DecodePicture(AsBytes(EncodeJpeg(*source_, 90)), "jpg");
  EXPECT_EQ(picture.luma.width, 160);
  EXPECT_EQ(picture.luma.height, 120);
}

TEST_F(DecodingTest, TheOrientationTagTurnsThePictureAndItsSize) {
  const QImage stored = source_->transformed(QTransform().rotate(-90));  // 480 x 640
  // The stored pixels are upright only once orientation tag 6 is applied. The fingerprint must
  // then report the turned size, 640 x 480, and match the reference.
  const QByteArray jpeg = veltrix::testing::EncodeJpegWithOrientation(stored, 92, 6);
  const PictureFingerprint print = FingerprintOf(AsBytes(jpeg), "jpg");
  ASSERT_EQ(print.status, DecodeStatus::Decoded);
  EXPECT_EQ(print.width, 640);
  EXPECT_EQ(print.height, 480);
  EXPECT_LE(HashDistance(print.hash, reference_), MaxDistance(SimilarityLevel::NearlyIdentical));
  // Without the tag it is another picture.
  const PictureFingerprint untagged = FingerprintOf(AsBytes(EncodeJpeg(stored, 92)), "jpg");
  EXPECT_GT(HashDistance(untagged.hash, reference_), MaxDistance(SimilarityLevel::LooselySimilar));
}

/// A JPEG whose frame header claims `width` x `height`.
QByteArray JpegClaiming(std::uint16_t width, std::uint16_t height) {
  // Encodes a real JPEG and rewrites its baseline frame header in place. After the FF C0 marker
  // come a two-byte length and a one-byte precision, followed by height and width as big-endian
  // 16-bit values at offsets 5 to 8.
  QByteArray jpeg = EncodeJpeg(QImage(100, 100, QImage::Format_RGB32), 80);
  const int sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
  EXPECT_GT(sof, 0);
  jpeg[sof + 5] = static_cast<char>(height >> 8);
  jpeg[sof + 6] = static_cast<char>(height & 0xFF);
  jpeg[sof + 7] = static_cast<char>(width >> 8);
  jpeg[sof + 8] = static_cast<char>(width & 0xFF);
  return jpeg;
}

// Rewrites the BMP header's width and height, which are little-endian 32-bit values at bytes 18
// and 22. Casting through uint32_t writes a negative width as its two's-complement bytes.
QByteArray BmpClaiming(std::int32_t width, std::int32_t height) {
  QByteArray bmp = EncodeWith(QImage(100, 100, QImage::Format_RGB32), "BMP");
  for (int i = 0; i < 4; ++i) {
    bmp[18 + i] = static_cast<char>(static_cast<std::uint32_t>(width) >> (8 * i));
    bmp[22 + i] = static_cast<char>(static_cast<std::uint32_t>(height) >> (8 * i));
  }
  return bmp;
}

// Builds a GIF89a header that gives only the logical screen size, little-endian, with no colour
// table and no image, followed by the ';' trailer.
QByteArray GifClaiming(std::uint16_t width, std::uint16_t height) {
  QByteArray gif("GIF89a");
  gif.append(char(width & 0xFF)).append(char(width >> 8)).append(char(height & 0xFF)).append(char(height >> 8));
  gif.append(char(0)).append(char(0)).append(char(0)).append(';');
  return gif;
}

// The cases separate four kinds of refusal. Dimensions claimed beyond the limit give TooLarge;
// files cut short or carrying impossible fields give Damaged; bytes that are not a picture at all,
// the empty file included, give NotAPicture. Both tiny cases have a short side under 64 pixels and
// give TooSmall.
TEST_F(DecodingTest, HostileFilesAreRefusedAndSaySo) {
  const QByteArray jpeg = EncodeJpeg(*source_, 90);
  const QByteArray png = EncodePng(*source_);
  const QByteArray heic = veltrix::testing::EncodeHeic(*source_, 60);
  struct Case {
    const char* name;
    QByteArray bytes;
    const char* extension;
    DecodeStatus status;
  };
  const std::vector<Case> cases = {
      {"PNG claiming 20000 x 20000", PngHeaderClaiming(20000, 20000), "png", DecodeStatus::TooLarge},
      {"PNG claiming 2^31 x 2^31", PngHeaderClaiming(0x7FFFFFFF, 0x7FFFFFFF), "png", DecodeStatus::Damaged},
      {"JPEG claiming 65000 x 65000", JpegClaiming(65000, 65000), "jpg", DecodeStatus::TooLarge},
      {"JPEG claiming 10001 x 10000", JpegClaiming(10001, 10000), "jpg", DecodeStatus::TooLarge},
      {"BMP claiming 50000 x 50000", BmpClaiming(50000, 50000), "bmp", DecodeStatus::TooLarge},
      {"BMP claiming a negative width", BmpClaiming(-5, 100), "bmp", DecodeStatus::Damaged},
      {"GIF claiming 65535 x 65535", GifClaiming(65535, 65535), "gif", DecodeStatus::TooLarge},
      {"JPEG cut in half", jpeg.left(jpeg.size() / 2), "jpg", DecodeStatus::Damaged},
      {"PNG cut in half", png.left(png.size() / 2), "png", DecodeStatus::Damaged},
      {"HEIC cut in half", heic.left(heic.size() / 2), "heic", DecodeStatus::Damaged},
      {"JPEG header only", jpeg.left(20), "jpg", DecodeStatus::Damaged},
      {"text named .jpg", QByteArray("these are not the pixels you are looking for\n"), "jpg", DecodeStatus::NotAPicture},
      {"empty file", QByteArray(), "png", DecodeStatus::NotAPicture},
      {"TIFF magic and nothing else", QByteArray("II*\0\0\0\0\0", 8), "tif", DecodeStatus::Damaged},
      {"RAW named TIFF garbage", QByteArray("II*\0\x08\0\0\0garbage!", 16), "nef", DecodeStatus::Damaged},
      {"tiny JPEG", EncodeJpeg(source_->scaled(63, 200), 90), "jpg", DecodeStatus::TooSmall},
      {"tiny PNG", EncodePng(source_->scaled(200, 40)), "png", DecodeStatus::TooSmall},
  };
  for (const Case& c : cases) {
    const PictureFingerprint print = FingerprintOf(AsBytes(c.bytes), c.extension);
    EXPECT_EQ(print.status, c.status) << c.name;
  }
}

TEST_F(DecodingTest, TheLimitIsTheCallersToSet) {
  const QByteArray png = EncodePng(*source_);
  DecodeLimits tight;
  // One pixel below 640 x 480 is refused. The limit is inclusive, so the next check at exactly
  // 307200 pixels decodes.
  tight.maxPixels = 640 * 480 - 1;
  EXPECT_EQ(DecodePicture(AsBytes(png), "png", tight).status, DecodeStatus::TooLarge);
  tight.maxPixels = 640 * 480;
  EXPECT_EQ(DecodePicture(AsBytes(png), "png", tight).status, DecodeStatus::Decoded);
}

}  // namespace
}  // namespace veltrix::pictures
