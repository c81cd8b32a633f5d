#pragma once

// frmSettings: Max Results, accuracy, what is compared (file contents or
// similar pictures, at a level) and the file filters. Created hidden at
// start-up and kept until the program ends; OK and Cancel only hide it. Its
// controls mirror the model's dialog state both ways, so values changed and
// then cancelled stay in force for the next scan until the dialog is loaded
// again.

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QPushButton;
class QLabel;
class QRadioButton;
class QSlider;
class QSpinBox;

namespace veltrix::settings {

class SettingsModel;

class SettingsDialog : public QDialog {
  Q_OBJECT

 public:
  SettingsDialog(SettingsModel& model, QWidget* parent);

  /// What "Forget" does: empty the content cache (the window's, given by
  /// the front end).
  void SetForgetContents(std::function<void()> forget) { forgetContents_ = std::move(forget); }

  /// Shows the model's dialog state in the controls (after LoadSettings).
  void ShowModelState();

  /// OK: the model copies the dialog into the record and saves it.
  void accept() override;
  /// Cancel (also Escape): nothing is saved; the controls keep their values.
  void reject() override;

 private:
  void TakeControls();
  void ShowSliderValue();
  /// The level list is for Similar pictures only.
  void ShowSimilarityEnabled();

  SettingsModel& model_;
  QSlider* slider_ = nullptr;
  /// The slider's value as a number of files, beside it.
  QLabel* sliderValue_ = nullptr;
  std::array<QRadioButton*, 4> options_{};
  QCheckBox* crashProtection_ = nullptr;
  QCheckBox* zeroByte_ = nullptr;
  QCheckBox* hidden_ = nullptr;
  QCheckBox* readOnly_ = nullptr;
  QSpinBox* skipSmaller_ = nullptr;
  QCheckBox* rememberContents_ = nullptr;
  QPushButton* forget_ = nullptr;
  QRadioButton* fileContents_ = nullptr;
  QRadioButton* similarPictures_ = nullptr;
  QComboBox* similarity_ = nullptr;
  std::function<void()> forgetContents_;
  bool showing_ = false;
};

}  // namespace veltrix::settings
