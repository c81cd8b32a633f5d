/*
 * Makes a QLabel behave as a button for the mouse, the keyboard and assistive technology. The
 * mouse and key handlers both end in the pressed and clicked signals, and Activate serves the
 * keyboard and screen readers. A factory installed once gives each ClickableLabel an accessible
 * interface whose role, state and name are read from the label's properties on every request. The
 * store picture shown is recorded in a dynamic property beside the pixmap.
 */
#include "window/qt/ClickableLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariant>

#include "window/qt/PictureStore.h"

namespace veltrix::window {

void ShowPicture(QLabel& label, std::string_view name) {
  label.setPixmap(Picture(name));
  // The name is kept so ShownPicture can report it; it is stored as Latin-1 text.
  label.setProperty(kPictureProperty, QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
}

// A label never given a picture, or one cleared by WithText, has no valid property and yields an
// empty string.
QString ShownPicture(const QLabel& label) { return label.property(kPictureProperty).toString(); }

namespace {

/// Set on a label that is an on/off switch: its value is the switch's state.
constexpr const char* kCheckStateProperty = "accessibleCheckState";

/// A ClickableLabel as assistive technology sees it: a button with a press
/// action (a check box for a switch), named by its accessible name, else its
/// tooltip, else its text.
class ClickableLabelAccessible final : public QAccessibleWidget {
 public:
  explicit ClickableLabelAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Button) {}

  static bool IsSwitch(const QWidget* widget) { return widget->property(kCheckStateProperty).isValid(); }

  // Asked each time: the interface may be made before the label becomes a switch.
  QAccessible::Role role() const override {
    return IsSwitch(widget()) ? QAccessible::CheckBox : QAccessible::Button;
  }

  QAccessible::State state() const override {
    QAccessible::State shown = QAccessibleWidget::state();
    if (IsSwitch(widget())) {
      shown.checkable = true;
      shown.checked = widget()->property(kCheckStateProperty).toBool();
    }
    return shown;
  }

  QString text(QAccessible::Text kind) const override {
    // Only the name is chosen here; descriptions and other texts come from the base class.
    if (kind != QAccessible::Name) return QAccessibleWidget::text(kind);
    const auto* label = static_cast<const ClickableLabel*>(widget());
    if (!label->accessibleName().isEmpty()) return label->accessibleName();
    if (!label->toolTip().isEmpty()) return label->toolTip();
    return label->text();
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& action) override {
    if (action == pressAction()) static_cast<ClickableLabel*>(widget())->Activate();
  }
};

QAccessibleInterface* ClickableLabelFactory(const QString& className, QObject* object) {
  // The name must match the fully qualified class name the meta-object reports; other objects get
  // no interface from here.
  if (className != QLatin1String("veltrix::window::ClickableLabel") || !object->isWidgetType()) {
    return nullptr;
  }
  return new ClickableLabelAccessible(static_cast<QWidget*>(object));
}

bool IsActivationKey(const QKeyEvent& event) {
  // The keypad flag is dropped so keypad Enter counts; Shift+Space or any other real modifier is
  // left to QLabel.
  const auto modifiers = event.modifiers() & ~Qt::KeypadModifier;
  if (modifiers != Qt::NoModifier) return false;
  return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter || event.key() == Qt::Key_Space;
}

}  // namespace

QPoint PopupPoint(const QWidget& button) {
  if (button.underMouse()) return QCursor::pos();
  return button.mapToGlobal(QPoint(0, button.height()));
}

void InstallClickableLabelAccessibility() {
  // A function-local static runs the installation once, so repeated calls add no second factory.
  static const bool installed = [] {
    QAccessible::installFactory(ClickableLabelFactory);
    return true;
  }();
  (void)installed;
}

ClickableLabel::ClickableLabel(const char* objectName, QWidget* parent) : QLabel(parent) {
  setObjectName(QString::fromLatin1(objectName));
  // Tracking delivers mouse moves with no button held, which hover handling relies on.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  InstallClickableLabelAccessibility();
}

void ClickableLabel::SetAccessibleCheckState(bool checked) {
  // On the first call the property is still invalid, so it counts as a change.
  const bool changed = property(kCheckStateProperty) != QVariant(checked);
  setProperty(kCheckStateProperty, checked);
  if (!changed || !QAccessible::isActive()) return;
  QAccessible::State flipped;
  // The flag marks which state changed, not its new value; readers query state() for that.
  flipped.checked = true;
  QAccessibleStateChangeEvent notice(this, flipped);
  QAccessible::updateAccessibility(&notice);
}

void ClickableLabel::Activate() {
  if (!isEnabled()) return;
  emit pressed();
  emit clicked();
}

void ClickableLabel::keyPressEvent(QKeyEvent* event) {
  if (!IsActivationKey(*event)) {
    QLabel::keyPressEvent(event);
    return;
  }
  // Accepted so the key does not travel on to the parent.
  event->accept();
  Activate();
}

void ClickableLabel::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  if (!hasFocus()) return;
  // The focus mark: a black frame with a white one inside it, so it shows
  // plainly on the blue toolbar, on white panels and over any picture.
  QPainter painter(this);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Qt::black, 2));
  painter.drawRect(rect().adjusted(1, 1, -1, -1));
  painter.setPen(QPen(Qt::white, 1));
  painter.drawRect(rect().adjusted(2, 2, -3, -3));
}

bool ClickableLabel::event(QEvent* event) {
  // paintEvent only draws the mark while focused, so a repaint is needed on each focus change.
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) update();
  return QLabel::event(event);
}

ClickableLabel::ClickableLabel(const char* objectName, std::string_view picture, QWidget* parent)
    : ClickableLabel(objectName, parent) {
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  if (!picture.empty()) ShowPicture(*this, picture);
}

ClickableLabel* ClickableLabel::WithText(const char* objectName, const QString& text,
                                         QWidget* parent) {
  auto* label = new ClickableLabel(objectName, std::string_view(), parent);
  // Overrides the strong focus set by the base constructor.
  label->setFocusPolicy(Qt::NoFocus);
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
  // Pressing left, dragging off the label and releasing gives no click; the pressed signal has
  // already gone out.
  if (wasDown && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit clicked();
  }
}

void ClickableLabel::mouseMoveEvent(QMouseEvent* event) {
  // Taken here, so the surface below does not also see it and undo the hover.
  event->accept();
}

}  // namespace veltrix::window
