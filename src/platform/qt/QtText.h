#pragma once

// Program texts (UTF-8, in std::string_view) as Qt strings.

#include <QString>

#include <string_view>

namespace veltrix::platform {

inline QString ToQString(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace veltrix::platform
