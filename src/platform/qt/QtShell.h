#pragma once

#include <string>

#include "platform/Shell.h"

namespace veltrix::platform {

/// Opens folders and web pages with QDesktopServices (needs a QGuiApplication).
class QtShell final : public Shell {
 public:
  bool OpenFolder(const std::string& folder) override;
  bool OpenUrl(const std::string& url) override;
};

}  // namespace veltrix::platform
