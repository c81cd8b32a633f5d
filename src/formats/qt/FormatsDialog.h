#pragma once

// frmFormats, "Select File Formats": one option per format category. Created
// afresh for every use. OK applies and saves the chosen category through the
// settings model; Cancel changes nothing.

#include <QDialog>

#include <array>

#include "formats/FormatCategories.h"

class QRadioButton;

namespace veltrix::settings {
class SettingsModel;
}

namespace veltrix::formats {

class FormatsDialog : public QDialog {
  Q_OBJECT

 public:
  /// Opens with the option the model asks for (the restored category the
  /// first time, All Files afterwards).
  FormatsDialog(settings::SettingsModel& model, QWidget* parent);

  /// The index of the selected option.
  int SelectedIndex() const;

  void accept() override;

 private:
  settings::SettingsModel& model_;
  std::array<QRadioButton*, kCategoryCount> options_{};
};

}  // namespace veltrix::formats
