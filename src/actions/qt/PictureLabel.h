#pragma once

// A picture that acts as a button: a click (press and release over it) emits
// clicked(). With a hover picture it shows that picture while the mouse moves
// over it; RestoreNormal() brings the normal picture back, which the owner does
// when the mouse moves over its background.

#include <QLabel>
#include <QPixmap>

#include <functional>

namespace veltrix::actions {

class PictureLabel : public QLabel {
  Q_OBJECT

 public:
  PictureLabel(const char* objectName, const QPixmap& normal, QWidget* parent,
               const QPixmap& hover = QPixmap());

  void SetPictures(const QPixmap& normal, const QPixmap& hover = QPixmap());
  void RestoreNormal();
  bool ShowsHover() const { return showsHover_; }

 signals:
  void clicked();

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QPixmap normal_;
  QPixmap hover_;
  bool showsHover_ = false;
  bool pressed_ = false;
};

/// Runs `restore` on every mouse move over `surface` (a dialog's or a panel's
/// background, where hover pictures go back to normal).
void OnBackgroundMouseMove(QWidget* surface, std::function<void()> restore);

}  // namespace veltrix::actions
