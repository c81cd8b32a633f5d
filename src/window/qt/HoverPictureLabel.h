#pragma once

// A clickable picture that shows its hover picture while the mouse moves over
// it. RestoreNormal() brings the normal picture back, which the owner does
// when the mouse moves over its background (see OnBackgroundMouseMove). The
// main window's buttons instead take their hover pictures from its hover rules.

#include <QPixmap>

#include <functional>

#include "window/qt/ClickableLabel.h"

namespace veltrix::window {

class HoverPictureLabel : public ClickableLabel {
  Q_OBJECT

 public:
  /// Without a `hover` picture the label keeps `normal` under the mouse.
  HoverPictureLabel(const char* objectName, const QPixmap& normal, QWidget* parent,
                    const QPixmap& hover = QPixmap());

  void SetPictures(const QPixmap& normal, const QPixmap& hover = QPixmap());
  void RestoreNormal();
  bool ShowsHover() const { return showsHover_; }

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  QPixmap normal_;
  QPixmap hover_;
  bool showsHover_ = false;
};

/// Runs `restore` on every mouse move over `surface` (a dialog's or a panel's
/// background, where hover pictures go back to normal).
void OnBackgroundMouseMove(QWidget* surface, std::function<void()> restore);

}  // namespace veltrix::window
