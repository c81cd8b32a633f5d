#pragma once

#include <string>

namespace veltrix::platform {

/// Hands folders and web pages to the desktop. Never builds a command line:
/// the path or address is passed as one value to the desktop's opener.
class Shell {
 public:
  virtual ~Shell() = default;
  /// Shows a folder in the desktop's file manager.
  virtual bool OpenFolder(const std::string& folder) = 0;
  /// Opens a web address (http or https) in the default browser.
  virtual bool OpenUrl(const std::string& url) = 0;
};

}  // namespace veltrix::platform
