/*
 * Swaps a label between its normal and hover pictures: a mouse move over it shows the hover
 * picture, and a filter on the background surface calls back to restore the normal one.
 */
#include "window/qt/HoverPictureLabel.h"

#include <QEvent>
#include <QMouseEvent>

#include <utility>

namespace veltrix::window {

HoverPictureLabel::HoverPictureLabel(const char* objectName, const QPixmap& normal,
                                     QWidget* parent, const QPixmap& hover)
    : ClickableLabel(objectName, parent) {
  setCursor(Qt::PointingHandCursor);
  SetPictures(normal, hover);
}

void HoverPictureLabel::SetPictures(const QPixmap& normal, const QPixmap& hover) {
  normal_ = normal;
  hover_ = hover;
  showsHover_ = false;
  setPixmap(normal_);
}

void HoverPictureLabel::RestoreNormal() {
  // Skips a redundant setPixmap on each background move.
  if (!showsHover_) return;
  showsHover_ = false;
  setPixmap(normal_);
}

void HoverPictureLabel::mouseMoveEvent(QMouseEvent* event) {
  if (!hover_.isNull() && !showsHover_) {
    showsHover_ = true;
    setPixmap(hover_);
  }
  // The base accepts the move, so the surface's filter does not see it.
  ClickableLabel::mouseMoveEvent(event);
}

namespace {

class BackgroundMoveFilter final : public QObject {
 public:
  BackgroundMoveFilter(QWidget* surface, std::function<void()> restore)
      : QObject(surface), surface_(surface), restore_(std::move(restore)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == surface_ && event->type() == QEvent::MouseMove) restore_();
    // Returning false lets the surface still handle the move; the filter is parented to it and
    // goes with it.
    return false;
  }

 private:
  QWidget* surface_;
  std::function<void()> restore_;
};

}  // namespace

void OnBackgroundMouseMove(QWidget* surface, std::function<void()> restore) {
  surface->setMouseTracking(true);
  surface->installEventFilter(new BackgroundMoveFilter(surface, std::move(restore)));
}

}  // namespace veltrix::window
