#include "window/qt/ClickableLabel.h"

#include <QMouseEvent>
#include <QVariant>

#include "window/qt/PictureStore.h"

namespace veltrix::window {

void ShowPicture(QLabel& label, std::string_view name) {
  label.setPixmap(Picture(name));
  label.setProperty(kPictureProperty, QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
}

QString ShownPicture(const QLabel& label) { return label.property(kPictureProperty).toString(); }

ClickableLabel::ClickableLabel(const char* objectName, QWidget* parent) : QLabel(parent) {
  setObjectName(QString::fromLatin1(objectName));
  setMouseTracking(true);
}

ClickableLabel::ClickableLabel(const char* objectName, std::string_view picture, QWidget* parent)
    : ClickableLabel(objectName, parent) {
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  if (!picture.empty()) ShowPicture(*this, picture);
}

ClickableLabel* ClickableLabel::WithText(const char* objectName, const QString& text,
                                         QWidget* parent) {
  auto* label = new ClickableLabel(objectName, std::string_view(), parent);
  label->setProperty(kPictureProperty, QVariant());
  label->setText(text);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return label;
}

void ClickableLabel::mousePressEvent(QMouseEvent* event) {
  event->accept();
  leftDown_ = event->button() == Qt::LeftButton;
  emit pressed();
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  const bool wasDown = leftDown_;
  leftDown_ = false;
  if (wasDown && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit clicked();
  }
}

void ClickableLabel::mouseMoveEvent(QMouseEvent* event) {
  // Taken here, so the surface below does not also see it and undo the hover.
  event->accept();
}

}  // namespace veltrix::window
