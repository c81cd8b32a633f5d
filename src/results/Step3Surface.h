#pragma once

// What the Step 3 logic changes on screen while it builds the list or runs a
// batch: the status line, the list progress bar, the banner that stands in the
// grid's place, and the grid's visibility. The window implements it with
// widgets; tests record the calls (tests/support/RecordingStep3Surface.h).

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

/// The surface of a front end without a screen (the command line): it keeps
/// what the logic reads back and shows nothing.
class HeadlessStep3Surface final : public Step3Surface {
 public:
  void SetStatusText(std::string_view text) override { status_ = text; }
  std::string StatusText() const override { return status_; }
  void SetProgressMaximum(long) override {}
  void SetProgressPosition(double value) override { position_ = static_cast<long>(value); }
  long ProgressPosition() const override { return position_; }
  void SetProgressVisible(bool) override {}
  void ShowBanner(Banner) override {}
  void SetGridVisible(bool) override {}

 private:
  std::string status_;
  long position_ = 0;
};

}  // namespace veltrix::results
