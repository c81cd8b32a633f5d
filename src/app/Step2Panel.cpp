/*
 * Builds the Step 2 panel's widgets and moves them through the phases of a scan. The constructor
 * creates the return picture, the progress bar, the Stop, Fix and two Rescan pictures and the
 * counter labels. It hides everything except the return picture and turns each picture's click
 * into a panel signal. ShowScanStarting and ResetCounters swap the pictures and zero the counters
 * when a scan starts, ShowProgress refreshes the counters, the bar and the borrowed status lines,
 * and ShowWindDown chooses the closing buttons. IsStopVisible and IsFixVisible read that picture
 * state back.
 */
#include "app/Step2Panel.h"

#include <QFrame>
#include <QLocale>
#include <QProgressBar>

#include <algorithm>
#include <cmath>

#include "paths/Formatters.h"
#include "scan/ScanObserver.h"
#include "window/WindowTexts.h"
#include "window/qt/ClickableLabel.h"
#include "platform/qt/QtText.h"

namespace veltrix::app {

using window::ClickableLabel;

namespace {

QString Text(std::string_view text) { return platform::ToQString(text); }

/// Space Used before anything is counted.
constexpr std::string_view kNoSpaceUsed = "0 MB";

// Font size and weight are set on a copy of the label's own font, so its other font properties
// stay as inherited.
QLabel* MakeLabel(const char* name, std::string_view text, int pointSize, bool bold,
                  Qt::Alignment alignment, QWidget* parent) {
  auto* label = new QLabel(Text(text), parent);
  label->setObjectName(QString::fromLatin1(name));
  QFont font = label->font();
  font.setPointSize(pointSize);
  font.setBold(bold);
  label->setFont(font);
  label->setAlignment(alignment);
  return label;
}

// A vertical separator; the stylesheet colour is what the frame's line is drawn in.
QFrame* MakeLine(const char* name, QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setObjectName(QString::fromLatin1(name));
  line->setFrameShape(QFrame::VLine);
  line->setStyleSheet(QStringLiteral("color: #B8C8D8;"));
  return line;
}

}  // namespace

// Sizes are formatted with a single char separator, so the locale's separator is used only when it
// is exactly one ASCII character; for example ',' is kept, while a longer or non-ASCII separator
// falls back to '.'.
char LocaleDecimalPoint() {
  const QString point = QLocale().decimalPoint();
  const bool isOneAsciiCharacter = point.size() == 1 && point.at(0).unicode() < 128;
  return isOneAsciiCharacter ? static_cast<char>(point.at(0).unicode()) : '.';
}

// The status labels are only pointed to, not owned; message must be non-null here because it is
// written at once, while elapsed and remaining are first written by ResetCounters, ShowProgress or
// ShowWindDown.
Step2Panel::Step2Panel(StatusLabels status, QWidget* parent) : QWidget(parent), status_(status) {
  setObjectName(QStringLiteral("picStep2"));
  setAutoFillBackground(true);

  returnPicture_ = new ClickableLabel("imgReturnStep1", "imgReturnStep1", this);
  returnPicture_->setCursor(Qt::PointingHandCursor);
  // The picture asks to start on Step 1 and opens the tutorials when clicked.
  returnPicture_->setAccessibleName(QStringLiteral("Online Tutorials"));
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("ProgressBar"));
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  fix_ = new ClickableLabel("imgFix", "imgFix", this);
  stop_ = new ClickableLabel("imgStop", "imgStop", this);
  rescanBig_ = new ClickableLabel("imgRescanBig", "imgRescanBig", this);
  rescan_ = new ClickableLabel("imgRescan", "imgRescan", this);

  const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignVCenter;
  const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
  const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
  auto* duplicatesCaption =
      MakeLabel("lblDuplicatesLabel", window::kDuplicatesCaption, 11, false, centred, this);
  duplicates_ = MakeLabel("lblDuplicates", "0", 15, true, centred, this);
  auto* line2 = MakeLine("Step2Line2", this);
  auto* line1 = MakeLine("Step2Line1", this);
  auto* filesCaption =
      MakeLabel("lblFilesScannedLabel", window::kFilesScannedCaption, 11, false, centred, this);
  filesScanned_ = MakeLabel("lblFilesScanned", "0", 15, true, centred, this);
  auto* spaceCaption =
      MakeLabel("lblSpaceUsedLabel", window::kSpaceUsedCaption, 11, false, centred, this);
  spaceUsed_ = MakeLabel("lblSpaceUsed", kNoSpaceUsed, 15, true, centred, this);
  auto* groupsCaption =
      MakeLabel("lblDuplicateGroupLabel", window::kDuplicateGroupCaption, 10, false, right, this);
  groups_ = MakeLabel("lblDuplicateGroup", "0", 10, true, left, this);
  auto* totalCaption =
      MakeLabel("lblTotalFilesLabel", window::kTotalFilesCaption, 10, false, right, this);
  totalFiles_ = MakeLabel("lblTotalFiles", "0", 10, true, left, this);
  for (QLabel* caption : {duplicatesCaption, filesCaption, spaceCaption}) {
    caption->setStyleSheet(QStringLiteral("color: #4D7EB2;"));
  }
  // Every counter, its caption and both separator lines, so ResetCounters can reveal them in one
  // loop; nothing shown here hides them again after the first scan.
  counterWidgets_ = {filesCaption, filesScanned_, duplicatesCaption, duplicates_,
                     spaceCaption, spaceUsed_,    groupsCaption,     groups_,
                     totalCaption, totalFiles_,   line1,             line2};

  // Before the first scan only the return picture shows.
  for (QWidget* widget : counterWidgets_) widget->hide();
  // The casts give the initializer list a single element type, QWidget*.
  for (QWidget* widget : {static_cast<QWidget*>(progress_), static_cast<QWidget*>(fix_),
                          static_cast<QWidget*>(stop_), static_cast<QWidget*>(rescanBig_),
                          static_cast<QWidget*>(rescan_)}) {
    widget->hide();
  }
  status_.message->setText(Text(window::kStep2Message));

  connect(stop_, &ClickableLabel::clicked, this, &Step2Panel::stopClicked);
  connect(fix_, &ClickableLabel::clicked, this, &Step2Panel::fixClicked);
  connect(rescan_, &ClickableLabel::clicked, this, &Step2Panel::rescanClicked);
  connect(rescanBig_, &ClickableLabel::clicked, this, &Step2Panel::rescanClicked);
  connect(returnPicture_, &ClickableLabel::clicked, this, &Step2Panel::returnClicked);
}

// Only swaps pictures; the counters are revealed and zeroed separately by ResetCounters.
void Step2Panel::ShowScanStarting() {
  returnPicture_->hide();
  progress_->show();
  stop_->show();
  rescanBig_->hide();
}

// A default ScanProgress yields the same elapsed and remaining texts a fresh scan would report, so
// the reset lines match what ShowProgress would show at zero.
void Step2Panel::ResetCounters() {
  scan::ScanProgress start;
  status_.elapsed->setText(Text(scan::ElapsedText(start)));
  status_.remaining->setText(Text(scan::RemainingText(start)));
  status_.message->setText(Text(window::kStep2Message));
  for (QWidget* widget : counterWidgets_) widget->show();
  rescan_->hide();
  fix_->hide();
  filesScanned_->setText(QStringLiteral("0"));
  duplicates_->setText(QStringLiteral("0"));
  spaceUsed_->setText(Text(kNoSpaceUsed));
  totalFiles_->setText(QStringLiteral("0"));
  progress_->setValue(0);
  groups_->setText(QStringLiteral("0"));
}

void Step2Panel::ShowProgress(const scan::ScanProgress& progress) {
  filesScanned_->setText(QString::number(progress.filesScanned));
  duplicates_->setText(QString::number(progress.duplicates));
  // Nothing counted yet keeps the reset text rather than "0 bytes".
  spaceUsed_->setText(progress.spaceUsed == 0
                          ? Text(kNoSpaceUsed)
                          : Text(paths::FormatSize(progress.spaceUsed, LocaleDecimalPoint())));
  groups_->setText(QString::number(progress.groups));
  totalFiles_->setText(QString::number(progress.totalFiles));
  // A position past the maximum shows as full.
  const double percent = std::isfinite(progress.percent) ? progress.percent : 0.0;
  // A non-finite percent counts as 0, then it is floored and clamped: 99.7 shows 99, 130 shows
  // 100, -5 and NaN show 0.
  progress_->setValue(static_cast<int>(std::clamp(std::floor(percent), 0.0, 100.0)));
  status_.elapsed->setText(Text(scan::ElapsedText(progress)));
  status_.remaining->setText(Text(scan::RemainingText(progress)));
}

void Step2Panel::ShowMessage(std::string_view message) { status_.message->setText(Text(message)); }

// The bar is forced to 100 even after a stop, and the remaining line is taken from a progress with
// zero seconds left. Stop is hidden last, which is what makes IsStopVisible turn false.
void Step2Panel::ShowWindDown(bool aborted) {
  if (aborted) {
    rescanBig_->show();
  } else {
    fix_->show();
    rescan_->show();
  }
  progress_->setValue(100);
  scan::ScanProgress finished;
  finished.remainingSeconds = 0;
  status_.remaining->setText(Text(scan::RemainingText(finished)));
  status_.message->setText(
      aborted ? QStringLiteral("Search aborted. Click on Rescan to start a new scan.")
              : QStringLiteral("Scan completed. Click on Step 3 to fix the duplicates."));
  stop_->hide();
}

// isHidden reports only an explicit hide, so the answer holds even while the panel itself is not
// on screen, unlike isVisible.
bool Step2Panel::IsStopVisible() const { return !stop_->isHidden(); }

bool Step2Panel::IsFixVisible() const { return !fix_->isHidden(); }

}  // namespace veltrix::app
