#pragma once

#include <QByteArray>
#include <QImage>

#include <cstdint>

#include "pictures/PictureDecoder.h"
#include "support/PictureMaker.h"

namespace veltrix::pictures::testing {

inline Bytes AsBytes(const QByteArray& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}

/// A PNG whose header claims `width` x `height`, with no picture data.
inline QByteArray PngHeaderClaiming(std::uint32_t width, std::uint32_t height) {
  QByteArray png = veltrix::testing::EncodePng(QImage(100, 100, QImage::Format_RGB32));
  // IHDR's width and height sit at bytes 16..23; its CRC at 29..32.
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = static_cast<char>(width >> (24 - 8 * i));
    png[20 + i] = static_cast<char>(height >> (24 - 8 * i));
  }
  const std::uint32_t crc = [&] {
    std::uint32_t c = 0xFFFFFFFFu;
    for (int i = 12; i < 29; ++i) {
      c ^= static_cast<std::uint8_t>(png[i]);
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
  }();
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
  return png;
}

}  // namespace veltrix::pictures::testing
