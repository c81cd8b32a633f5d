#pragma once

// What the Step 3 logic changes on screen while it builds the list or runs a
// batch: the status line, the list progress bar, the banner that stands in the
// grid's place, and the grid's visibility. The window implements it with
// widgets; tests record the calls.

#include <string>
#include <string_view>

namespace veltrix::results {

enum class Banner { None, CreatingList, DeletingFiles, CopyingFiles, MovingFiles };

class Step3Surface {
 public:
  virtual ~Step3Surface() = default;
  /// lblStep3Message.
  virtual void SetStatusText(std::string_view text) = 0;
  virtual std::string StatusText() const = 0;
  /// ProgressBarList. A position past the maximum shows as full.
  virtual void SetProgressMaximum(long maximum) = 0;
  virtual void SetProgressPosition(double position) = 0;
  /// The position as the bar holds it (a whole number).
  virtual long ProgressPosition() const = 0;
  virtual void SetProgressVisible(bool visible) = 0;
  /// Shows one banner (hiding the other three), or none.
  virtual void ShowBanner(Banner banner) = 0;
  virtual void SetGridVisible(bool visible) = 0;
  /// Empties the preview's detail lines (lblFile, lblDimension, lblModified)
  /// and clears the icon box; the image viewer keeps what it shows.
  virtual void ClearPreviewDetails() {}
};

/// A surface that remembers only the last value of each element; for the
/// command line and tests.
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
