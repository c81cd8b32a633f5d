#pragma once

// The Step 2 panel (`picStep2`): the counters of a scan, the progress bar and
// the Stop, Fix and Rescan buttons, with the Step 2 status bar's lines. The
// main window drives it through the states of a scan.

#include <QWidget>

#include <string_view>

class QLabel;
class QProgressBar;

namespace veltrix::scan {
struct ScanProgress;
}
namespace veltrix::window {
class ClickableLabel;
}

namespace veltrix::app {

class Step2Panel : public QWidget {
  Q_OBJECT

 public:
  /// The lines of the Step 2 status bar.
  struct StatusLabels {
    QLabel* message = nullptr;    // lblStep2Message
    QLabel* elapsed = nullptr;    // lblElapsedTime
    QLabel* remaining = nullptr;  // lblTimeRemaining
  };

  Step2Panel(StatusLabels status, QWidget* parent);

  /// The first step of a scan start: the return picture goes, the progress
  /// bar and Stop come, the large Rescan goes.
  void ShowScanStarting();
  /// The view reset of a scan start: status lines, counters shown and zeroed,
  /// Fix and the small Rescan hidden.
  void ResetCounters();
  void ShowProgress(const scan::ScanProgress& progress);
  void ShowMessage(std::string_view message);
  /// The scan ended: Fix and Rescan after a completed scan, the large Rescan
  /// after a stopped one; Stop goes.
  void ShowWindDown(bool aborted);

  /// True exactly while a scan runs.
  bool IsStopVisible() const;
  bool IsFixVisible() const;

 signals:
  void stopClicked();
  void fixClicked();
  void rescanClicked();
  void returnClicked();

 private:
  StatusLabels status_;
  window::ClickableLabel* returnPicture_ = nullptr;
  QProgressBar* progress_ = nullptr;
  window::ClickableLabel* stop_ = nullptr;
  window::ClickableLabel* fix_ = nullptr;
  window::ClickableLabel* rescan_ = nullptr;
  window::ClickableLabel* rescanBig_ = nullptr;
  QLabel* filesScanned_ = nullptr;
  QLabel* duplicates_ = nullptr;
  QLabel* spaceUsed_ = nullptr;
  QLabel* groups_ = nullptr;
  QLabel* totalFiles_ = nullptr;
  QList<QWidget*> counterWidgets_;
};

/// The user's decimal separator for sizes.
char LocaleDecimalPoint();

}  // namespace veltrix::app
