#pragma once

#include <QByteArray>

#include "pictures/PictureDecoder.h"
#include "support/PictureMaker.h"

namespace veltrix::pictures::testing {

inline Bytes AsBytes(const QByteArray& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}

}  // namespace veltrix::pictures::testing
