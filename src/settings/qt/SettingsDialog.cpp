/*
 * Builds the settings dialog in design units converted to pixels, and keeps its controls and
 * SettingsModel::dialog in step. ShowModelState pushes the model's state into the controls with
 * showing_ set, so the signals its setters fire don't write the model while the controls are only
 * partly updated. After that, every control change calls TakeControls, which rebuilds the whole
 * dialog state from all controls. OK and Cancel both take the controls once more before handing
 * over to the model, so Cancel leaves the edited values in the model unsaved. Forget only calls
 * the callback the front end sets.
 */
#include "settings/qt/SettingsDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

#include "paths/Formatters.h"
#include "pictures/SimilarityLevel.h"
#include "settings/SettingsModel.h"
#include "window/WindowLayout.h"

namespace veltrix::settings {
namespace {

// The designed dialog, widened by one option's width for Exact.
constexpr double kExactWidth = 1740;
// The designed 6375 plus one option's width for the fourth option gives 8115 units in all.
constexpr double kClientWidth = 6375 + kExactWidth;
/// The row of "Compare:", below the accuracy options.
constexpr double kCompareRow = 500;
// With the rows of "Skip files smaller than", the cache and "Compare:".
constexpr double kClientHeight = 5610 + kCompareRow;
/// Room at the slider's right for its value ("900,000 files").
constexpr double kSliderValueWidth = 1500;

// Index i of options_ stands for kOptionOrder[i] in both ShowModelState and TakeControls, so the
// constructor's caption list must keep the same order.
constexpr std::array<AccuracyOption, 4> kOptionOrder = {
    AccuracyOption::Low, AccuracyOption::Moderate, AccuracyOption::High, AccuracyOption::Exact};

/// The similarity levels in the list's order, closest first.
constexpr std::array<pictures::SimilarityLevel, 4> kLevelOrder = {
    pictures::SimilarityLevel::NearlyIdentical, pictures::SimilarityLevel::VerySimilar,
    pictures::SimilarityLevel::Similar, pictures::SimilarityLevel::LooselySimilar};

// Positions and sizes are in the same units as kClientWidth; window::ToPixels turns them into the
// pixel rectangle that setGeometry takes.
void Place(QWidget* widget, double left, double top, double width, double height) {
  const window::PixelRect r = window::ToPixels({left, top, width, height});
  widget->setGeometry(r.left, r.top, r.width, r.height);
}

// Works for any widget type with a (text, parent) constructor. The caption also becomes the
// tooltip; a caller that wants a different one sets it afterwards, as Similar pictures does.
template <typename Widget>
Widget* Captioned(const char* name, const char* caption, QWidget* parent) {
  auto* widget = new Widget(QString::fromLatin1(caption), parent);
  widget->setObjectName(QString::fromLatin1(name));
  widget->setToolTip(widget->text());
  return widget;
}

}  // namespace

SettingsDialog::SettingsDialog(SettingsModel& model, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      model_(model) {
  setObjectName(QStringLiteral("frmSettings"));
  setWindowTitle(QStringLiteral("Settings"));
  setModal(true);
  const window::PixelRect client = window::ToPixels({0, 0, kClientWidth, kClientHeight});
  setFixedSize(client.width, client.height);

  auto* frame = new QGroupBox(QStringLiteral("Settings"), this);
  frame->setObjectName(QStringLiteral("fraFormat"));
  Place(frame, 120, 120, 6135 + kExactWidth, 4875 + kCompareRow);

  Place(Captioned<QLabel>("lblMaximumResult", "Max Results:", frame), 360, 420, 1200, 255);
  slider_ = new QSlider(Qt::Horizontal, frame);
  slider_->setObjectName(QStringLiteral("sldMaxResults"));
  // Same range as ParseMaxResults accepts, so any loaded value can be shown.
  slider_->setRange(kMinMaxResults, kMaxMaxResults);
  slider_->setSingleStep(1);
  slider_->setPageStep(5);
  // valueChanged is not connected yet, so this write never reaches the model; it only gives
  // ShowSliderValue a value.
  slider_->setValue(kDesignedMaxResults);
  // The slider gives up kSliderValueWidth at its right, and the value label starts where it ends:
  // 1560 + 4300 + 1740 − 1500 = 6100.
  Place(slider_, 1560, 360, 4300 + kExactWidth - kSliderValueWidth, 375);
  sliderValue_ = new QLabel(frame);
  sliderValue_->setObjectName(QStringLiteral("lblMaxResultsValue"));
  sliderValue_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Place(sliderValue_, 1560 + 4300 + kExactWidth - kSliderValueWidth, 360, kSliderValueWidth, 375);
  ShowSliderValue();
  slider_->setAccessibleName(QStringLiteral("Max Results"));

  Place(Captioned<QLabel>("lblAccuracy", "Accuracy:", frame), 360, 1080, 1000, 255);
  auto* optionPanel = new QWidget(frame);
  Place(optionPanel, 1320, 960, 4300 + kExactWidth + 240, 500);
  // Parented to the dialog rather than the panel; ShowModelState finds it again through
  // options_[0]->group().
  auto* group = new QButtonGroup(this);
  const std::array<std::pair<const char*, const char*>, 4> optionCaptions = {{
      {"optLow", "Low"}, {"optModerate", "Moderate"}, {"optHigh", "High"}, {"optExact", "Exact"}}};
  // options_ and optionCaptions both hold four entries, so every slot of options_ is filled here
  // and later loops can use each button.
  for (std::size_t i = 0; i < options_.size(); ++i) {
    options_[i] = Captioned<QRadioButton>(optionCaptions[i].first, optionCaptions[i].second,
                                          optionPanel);
    // Options sit 1500 units apart from 360: Low at 360, Moderate at 1860, High at 3360 and Exact
    // at 4860, each 1450 wide.
    Place(options_[i], 360 + 1500.0 * static_cast<double>(i), 120, 1450, 285);
    group->addButton(options_[i]);
  }

  // What is compared: the files' contents, or pictures by likeness at the
  // level beside the choice.
  Place(Captioned<QLabel>("lblCompare", "Compare:", frame), 360, 1580, 1000, 255);
  auto* comparePanel = new QWidget(frame);
  Place(comparePanel, 1320, 1460, 4300 + kExactWidth + 240, 500);
  // A second group, so File contents and Similar pictures exclude only each other and not the
  // accuracy options.
  auto* compareGroup = new QButtonGroup(this);
  fileContents_ = Captioned<QRadioButton>("optFileContents", "File contents", comparePanel);
  Place(fileContents_, 360, 120, 1800, 285);
  similarPictures_ = Captioned<QRadioButton>("optSimilarPictures", "Similar pictures", comparePanel);
  similarPictures_->setToolTip(QStringLiteral(
      "Find the same photo resized, recompressed or re-exported; the scan looks at Photo Images only"));
  Place(similarPictures_, 2200, 120, 2000, 285);
  compareGroup->addButton(fileContents_);
  compareGroup->addButton(similarPictures_);
  similarity_ = new QComboBox(comparePanel);
  similarity_->setObjectName(QStringLiteral("cboSimilarity"));
  // Items are added in kLevelOrder's order, so a combo index and a kLevelOrder index map to each
  // other directly.
  for (const pictures::SimilarityLevel level : kLevelOrder) {
    similarity_->addItem(QString::fromUtf8(pictures::LevelCaption(level).data(),
                                           static_cast<qsizetype>(pictures::LevelCaption(level).size())));
  }
  similarity_->setAccessibleName(QStringLiteral("Similarity"));
  similarity_->setToolTip(QStringLiteral("How alike two pictures must be to be grouped"));
  Place(similarity_, 4300, 60, 1900, 375);

  auto* checkFrame = new QFrame(frame);
  checkFrame->setFrameShape(QFrame::StyledPanel);
  Place(checkFrame, 360, 1560 + kCompareRow, 5415 + kExactWidth, 3030);
  crashProtection_ = Captioned<QCheckBox>("chkCrashProtection", "Crash Protection", checkFrame);
  zeroByte_ = Captioned<QCheckBox>("chkZeroByteFiles", "Search zero byte files", checkFrame);
  hidden_ = Captioned<QCheckBox>("chkHiddenFiles", "Search hidden files", checkFrame);
  readOnly_ = Captioned<QCheckBox>("chkReadOnlyFiles", "Search read-only files", checkFrame);
  // Each box is 400 units below the previous one; after the four, top is 1960, and the skip row
  // and the cache row are placed from it.
  double top = 360;
  for (QCheckBox* box : {crashProtection_, zeroByte_, hidden_, readOnly_}) {
    Place(box, 360, top, 4200, 285);
    top += 400;
  }
  Place(Captioned<QLabel>("lblSkipSmaller", "Skip files smaller than", checkFrame), 360, top + 30, 2400, 255);
  skipSmaller_ = new QSpinBox(checkFrame);
  skipSmaller_->setObjectName(QStringLiteral("spnSkipSmallerKB"));
  // Same limit as ParseSkipSmallerKB. At 0 the special value text shows Off instead of "0 KB".
  skipSmaller_->setRange(0, kMaxSkipSmallerKB);
  skipSmaller_->setSuffix(QStringLiteral(" KB"));
  skipSmaller_->setSpecialValueText(QStringLiteral("Off"));
  skipSmaller_->setAccessibleName(QStringLiteral("Skip files smaller than"));
  skipSmaller_->setToolTip(QStringLiteral("Files smaller than this are left out of the scan; 0: off"));
  Place(skipSmaller_, 2800, top - 30, 1700, 345);
  top += 500;
  rememberContents_ = Captioned<QCheckBox>("chkRememberContents", "Remember file contents between scans", checkFrame);
  rememberContents_->setToolTip(QStringLiteral(
      "At Exact, files unchanged since an earlier scan are not read again; groups found so are compared "
      "byte for byte before any file is removed. With Similar pictures, unchanged pictures are not decoded "
      "again"));
  Place(rememberContents_, 360, top, 4800, 285);
  forget_ = Captioned<QPushButton>("cmdForgetContents", "Forget", checkFrame);
  forget_->setToolTip(QStringLiteral("Empty the cache of remembered file contents"));
  Place(forget_, 5300, top - 45, 1300, 375);
  // forgetContents_ is checked at click time, so a click before SetForgetContents does nothing.
  connect(forget_, &QPushButton::clicked, this, [this] {
    if (forgetContents_) forgetContents_();
  });

  auto* ok = Captioned<QPushButton>("cmdOK", "OK", this);
  Place(ok, 3240 + kExactWidth, 5120 + kCompareRow, 1455, 375);
  ok->setDefault(true);
  auto* cancel = Captioned<QPushButton>("cmdCancel", "Cancel", this);
  Place(cancel, 4800 + kExactWidth, 5120 + kCompareRow, 1455, 375);
  // accept and reject are this class's overrides, so OK, Cancel and Escape all pass through
  // TakeControls and the model.
  connect(ok, &QPushButton::clicked, this, &SettingsDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &SettingsDialog::reject);

  // Every change of a control reaches the model's working copy at once.
  connect(slider_, &QSlider::valueChanged, this, [this] {
    ShowSliderValue();
    TakeControls();
  });
  for (QRadioButton* option : options_) {
    // toggled fires for the option switched off as well as the one switched on; each call rebuilds
    // the state from all four options, so the order doesn't matter.
    connect(option, &QRadioButton::toggled, this, [this] { TakeControls(); });
  }
  for (QCheckBox* box : {crashProtection_, zeroByte_, hidden_, readOnly_, rememberContents_}) {
    connect(box, &QCheckBox::toggled, this, [this] { TakeControls(); });
  }
  connect(skipSmaller_, &QSpinBox::valueChanged, this, [this] { TakeControls(); });
  // Only this button is connected. Choosing File contents still reaches here, because the
  // exclusive group clears Similar pictures and fires its toggled.
  connect(similarPictures_, &QRadioButton::toggled, this, [this] {
    ShowSimilarityEnabled();
    TakeControls();
  });
  connect(similarity_, &QComboBox::currentIndexChanged, this, [this] { TakeControls(); });
  ShowModelState();
}

void SettingsDialog::ShowModelState() {
  const SettingsDialogState state = model_.dialog;
  showing_ = true;
  slider_->setValue(state.sldMaxResults);
  // A settings file can leave every option cleared, which an exclusive group
  // can only show while it is not exclusive.
  QButtonGroup* group = options_[0]->group();
  // An exclusive group won't uncheck its checked button, so AccuracyOption::None would leave the
  // old option shown; exclusivity is off while every option is set.
  group->setExclusive(false);
  for (std::size_t i = 0; i < options_.size(); ++i) {
    options_[i]->setChecked(state.accuracy == kOptionOrder[i]);
  }
  group->setExclusive(true);
  crashProtection_->setChecked(state.chkCrashProtection);
  zeroByte_->setChecked(state.chkZeroByteFiles);
  hidden_->setChecked(state.chkHiddenFiles);
  readOnly_->setChecked(state.chkReadOnlyFiles);
  skipSmaller_->setValue(state.spnSkipSmallerKB);
  rememberContents_->setChecked(state.chkRememberContents);
  (state.compare == CompareOption::SimilarPictures ? similarPictures_ : fileContents_)->setChecked(true);
  // A level not in kLevelOrder leaves the combo on its current item.
  for (std::size_t i = 0; i < kLevelOrder.size(); ++i) {
    if (kLevelOrder[i] == state.cboSimilarity) similarity_->setCurrentIndex(static_cast<int>(i));
  }
  // Called directly because toggled fires only on a change: with File contents chosen at
  // construction, Similar pictures never changes and the combo would stay enabled.
  ShowSimilarityEnabled();
  showing_ = false;
}

void SettingsDialog::ShowSimilarityEnabled() { similarity_->setEnabled(similarPictures_->isChecked()); }

void SettingsDialog::ShowSliderValue() {
  sliderValue_->setText(QString::fromStdString(paths::GroupedCount(slider_->value()) + " files"));
}

void SettingsDialog::TakeControls() {
  // Signals fired by ShowModelState's setters land here and are dropped.
  if (showing_) return;
  SettingsDialogState& state = model_.dialog;
  state.sldMaxResults = slider_->value();
  // Starts at None and takes the last checked option; with every option cleared it stays None, and
  // CopySettingsFromDialog then keeps the record's accuracy.
  state.accuracy = AccuracyOption::None;
  for (std::size_t i = 0; i < options_.size(); ++i) {
    if (options_[i]->isChecked()) state.accuracy = kOptionOrder[i];
  }
  state.chkCrashProtection = crashProtection_->isChecked();
  state.chkZeroByteFiles = zeroByte_->isChecked();
  state.chkHiddenFiles = hidden_->isChecked();
  state.chkReadOnlyFiles = readOnly_->isChecked();
  state.spnSkipSmallerKB = skipSmaller_->value();
  state.chkRememberContents = rememberContents_->isChecked();
  state.compare = similarPictures_->isChecked() ? CompareOption::SimilarPictures : CompareOption::FileContents;
  // currentIndex is -1 when the list has no current item; the range check then keeps the previous
  // level.
  const int level = similarity_->currentIndex();
  if (level >= 0 && static_cast<std::size_t>(level) < kLevelOrder.size()) {
    state.cboSimilarity = kLevelOrder[static_cast<std::size_t>(level)];
  }
}

void SettingsDialog::accept() {
  TakeControls();
  model_.AcceptSettingsDialog();
  QDialog::accept();
}

void SettingsDialog::reject() {
  // The controls still reach the model's working copy; only the save is skipped, so the values
  // stay in force for the next scan.
  TakeControls();
  model_.CancelSettingsDialog();
  QDialog::reject();
}

}  // namespace veltrix::settings
