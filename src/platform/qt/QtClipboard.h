#pragma once

#include <string_view>

#include "platform/Clipboard.h"

namespace veltrix::platform {

/// The system clipboard through QGuiApplication (needs a QGuiApplication).
class QtClipboard final : public Clipboard {
 public:
  /// Text that is not valid UTF-8 has its stray bytes shown as U+FFFD.
  bool SetText(std::string_view text) override;
};

}  // namespace veltrix::platform
