#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "scan/ScanObserver.h"

namespace veltrix::cli {

/// Shows the scan on stderr: warnings for unreadable folders always, and,
/// when enabled, one progress line redrawn a few times a second at most.
/// A stop request (Ctrl-C) is answered Yes without asking.
class CliProgress : public scan::ScanObserver {
 public:
  explicit CliProgress(bool showProgress) : show_(showProgress) {}
  void OnProgress(const scan::ScanProgress& progress) override;
  void OnMessage(std::string_view) override {}
  void OnFolderError(std::string_view folder, std::string_view reason) override;
  bool ConfirmStop() override { return true; }
  /// Clears the progress line, if one is shown.
  void Finish();

 private:
  void Draw(const scan::ScanProgress& progress);

  bool show_;
  bool drawn_ = false;
  std::size_t lastWidth_ = 0;
  std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace veltrix::cli
