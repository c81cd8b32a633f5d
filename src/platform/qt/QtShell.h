#pragma once

#include <string>

#include "platform/Shell.h"

namespace veltrix::platform {

class Dialogs;

/// Opens folders and web pages with the desktop's `xdg-open`, run directly
/// with the path or address as its one argument (never through a shell).
/// `xdg-open` reports in its exit status whether a program took the file;
/// a failure becomes an information message naming what could not be opened.
class QtShell final : public Shell {
 public:
  explicit QtShell(Dialogs* failures = nullptr) : failures_(failures) {}
  /// Where failures are told; none keeps them silent.
  void ReportFailuresTo(Dialogs* failures) { failures_ = failures; }

  bool OpenFolder(const std::string& folder) override;
  bool OpenUrl(const std::string& url) override;

 private:
  /// Starts `xdg-open target`; false when it could not even start.
  bool RunOpener(const std::string& target, const std::string& shownTarget);

  Dialogs* failures_ = nullptr;
};

/// The message for an opener that failed: "... could not be opened ...".
std::string OpenFailureMessage(const std::string& shownTarget);

}  // namespace veltrix::platform
