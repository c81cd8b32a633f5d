#pragma once

// A Step 3 surface for tests: what the logic last showed on it.

#include <string>
#include <string_view>

#include "results/Step3Surface.h"

namespace veltrix::results {

/// A surface that remembers the last value of each element, and how often the
/// status and the preview changed.
class RecordingStep3Surface : public Step3Surface {
 public:
  void SetStatusText(std::string_view text) override { status = text; ++statusChanges; }
  std::string StatusText() const override { return status; }
  void SetProgressMaximum(long value) override { maximum = value; }
  void SetProgressPosition(double value) override { position = static_cast<long>(value); }
  long ProgressPosition() const override { return position; }
  void SetProgressVisible(bool visible) override { progressVisible = visible; }
  void ShowBanner(Banner shown) override { banner = shown; }
  void SetGridVisible(bool visible) override { gridVisible = visible; }
  void ClearPreviewDetails() override { ++previewClears; }

  std::string status;
  long statusChanges = 0;
  long maximum = 0;
  long position = 0;
  bool progressVisible = false;
  Banner banner = Banner::None;
  bool gridVisible = true;
  long previewClears = 0;
};

}  // namespace veltrix::results
