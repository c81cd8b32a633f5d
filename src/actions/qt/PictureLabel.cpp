/*
 * Implements a picture button on QLabel. Mouse tracking makes every move over the label show the
 * hover picture, when one was given. Press and release decide whether clicked() is emitted. A
 * filter on a background surface calls the owner's restore callback on moves there.
 */
#include "actions/qt/PictureLabel.h"

#include <QEvent>
#include <QMouseEvent>

#include <functional>
#include <utility>

namespace veltrix::actions {

PictureLabel::PictureLabel(const char* objectName, const QPixmap& normal, QWidget* parent,
                           const QPixmap& hover)
    : QLabel(parent) {
  setObjectName(objectName);
  setMouseTracking(true);
  setCursor(Qt::PointingHandCursor);
  SetPictures(normal, hover);
}

void PictureLabel::SetPictures(const QPixmap& normal, const QPixmap& hover) {
  normal_ = normal;
  hover_ = hover;
  // New pictures always start in the normal state, whatever was showing before.
  showsHover_ = false;
  setPixmap(normal_);
}

void PictureLabel::RestoreNormal() {
  if (!showsHover_) return;
  showsHover_ = false;
  setPixmap(normal_);
}

void PictureLabel::mouseMoveEvent(QMouseEvent* event) {
  if (!hover_.isNull() && !showsHover_) {
    showsHover_ = true;
    setPixmap(hover_);
  }
  // Taken here, so the background below does not see it and undo the hover.
  event->accept();
}

void PictureLabel::mousePressEvent(QMouseEvent* event) {
  // Only a left press arms a click; any other button disarms it.
  pressed_ = event->button() == Qt::LeftButton;
  event->accept();
}

void PictureLabel::mouseReleaseEvent(QMouseEvent* event) {
  // A click needs a left press and a left release over the label; releasing outside the label
  // emits nothing, and the press is forgotten either way.
  const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->pos());
  pressed_ = false;
  event->accept();
  if (click) emit clicked();
}

namespace {

class BackgroundMoveFilter final : public QObject {
 public:
  BackgroundMoveFilter(QWidget* surface, std::function<void()> restore)
      : QObject(surface), surface_(surface), restore_(std::move(restore)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    // Always returns false, so the surface still handles its own mouse moves.
    if (watched == surface_ && event->type() == QEvent::MouseMove) restore_();
    return false;
  }

 private:
  QWidget* surface_;
  std::function<void()> restore_;
};

}  // namespace

void OnBackgroundMouseMove(QWidget* surface, std::function<void()> restore) {
  surface->setMouseTracking(true);
  // The filter is parented to the surface and dies with it; mouse tracking is needed so moves
  // arrive with no button held down.
  surface->installEventFilter(new BackgroundMoveFilter(surface, std::move(restore)));
}

}  // namespace veltrix::actions
