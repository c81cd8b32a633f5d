#pragma once

// frmFormats, "Select File Formats": one option per format category. Created
// afresh for every use. It only asks: its caller applies and saves the
// category chosen with OK; Cancel changes nothing.

#include <QDialog>

#include <array>

#include "formats/FormatCategories.h"

class QRadioButton;

namespace veltrix::formats {

class FormatsDialog : public QDialog {
  Q_OBJECT

 public:
  /// Opens with the option at `initialIndex` selected (All Files when no
  /// category has that index).
  FormatsDialog(int initialIndex, QWidget* parent);

  /// The index of the selected option.
  int SelectedIndex() const;

 private:
  std::array<QRadioButton*, kCategoryCount> options_{};
};

}  // namespace veltrix::formats
