#pragma once

#include <string_view>

namespace veltrix::platform {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  /// Replaces the clipboard's content with plain text (UTF-8). False when the
  /// clipboard can't be reached.
  virtual bool SetText(std::string_view text) = 0;
};

}  // namespace veltrix::platform
