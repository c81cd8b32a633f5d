#include "pictures/Orientation.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include "PictureTestSupport.h"

namespace veltrix::pictures {
namespace {

using testing::AsBytes;

// A 3 x 2 picture:  a b c
//                   d e f
GrayImage Letters() { return {3, 2, {'a', 'b', 'c', 'd', 'e', 'f'}}; }

std::string Rows(const GrayImage& image) {
  std::string text;
  for (int y = 0; y < image.height; ++y) {
    if (y > 0) text += '/';
    for (int x = 0; x < image.width; ++x) text += static_cast<char>(image.at(x, y));
  }
  return text;
}

TEST(UprightTest, EachOrientationShowsThePictureAsTheTagAsks) {
  struct Case {
    Orientation orientation;
    const char* shown;
  };
  const Case cases[] = {
      {1, "abc/def"}, {2, "cba/fed"},       {3, "fed/cba"},       {4, "def/abc"},
      {5, "ad/be/cf"}, {6, "da/eb/fc"},     {7, "fc/eb/da"},      {8, "cf/be/ad"},
      {0, "abc/def"}, {9, "abc/def"},  // out of range: as stored
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Rows(Upright(Letters(), c.orientation)), c.shown) << "orientation " << c.orientation;
  }
}

TEST(OrientationTagTest, FoundInJpegExifOfEitherByteOrder) {
  const QImage picture(80, 80, QImage::Format_RGB32);
  for (int orientation = 1; orientation <= 8; ++orientation) {
    const QByteArray jpeg = veltrix::testing::EncodeJpegWithOrientation(picture, 80, orientation);
    EXPECT_EQ(JpegOrientation(AsBytes(jpeg)), orientation);
  }
  // Little-endian TIFF with the tag as the second entry.
  const std::uint8_t little[] = {'I', 'I', 42, 0, 8, 0, 0, 0, 2, 0,
                                 0x0F, 0x01, 2, 0, 4, 0, 0, 0, 0, 0, 0, 0,  // Make, ASCII
                                 0x12, 0x01, 3, 0, 1, 0, 0, 0, 8, 0, 0, 0,  // Orientation 8
                                 0, 0, 0, 0};
  EXPECT_EQ(TiffOrientation(Bytes(little, sizeof little)), 8);
}

TEST(OrientationTagTest, DamagedOrMissingDataMeansAsStored) {
  const std::uint8_t cases[][16] = {
      {'I', 'I', 42, 0, 200, 0, 0, 0},                 // IFD past the end
      {'M', 'M', 0, 42, 0, 0, 0, 8, 0xFF, 0xFF},       // 65535 entries, none there
      {'X', 'X', 0, 42, 0, 0, 0, 8},                   // no byte order
  };
  for (const auto& bytes : cases) EXPECT_EQ(TiffOrientation(Bytes(bytes, sizeof bytes)), 1);
  EXPECT_EQ(TiffOrientation(Bytes()), 1);
  const QByteArray plain = veltrix::testing::EncodeJpeg(QImage(80, 80, QImage::Format_RGB32), 80);
  EXPECT_EQ(JpegOrientation(AsBytes(plain)), 1);
  // An APP1 segment whose length runs past the end of the file.
  const std::uint8_t cut[] = {0xFF, 0xD8, 0xFF, 0xE1, 0x40, 0x00, 'E', 'x', 'i', 'f', 0, 0, 'M', 'M'};
  EXPECT_EQ(JpegOrientation(Bytes(cut, sizeof cut)), 1);
}

}  // namespace
}  // namespace veltrix::pictures
