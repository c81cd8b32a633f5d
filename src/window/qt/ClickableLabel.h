#pragma once

// A label that acts as a button: the window's picture buttons, the step tabs,
// the sub-directory toggle and its caption, and the dialogs' pictures. It
// reports presses and clicks; HoverPictureLabel adds a picture of its own for
// the pointer over it.
//
// A picture button is a button for the keyboard and for screen readers too:
// it takes focus with Tab, shows a focus mark, acts on Enter and Space, and
// is announced as a button named by its tooltip.

#include <QLabel>
#include <QString>

#include <string_view>

namespace veltrix::window {

/// Lets screen readers see every ClickableLabel as a button they can press.
/// Called once by the application; harmless when called again.
void InstallClickableLabelAccessibility();

/// Name of the dynamic property holding the store picture a label shows, so
/// tests and the hover rules can tell which one it is.
inline constexpr const char* kPictureProperty = "picture";

/// Shows the store picture `name` in `label` and records its name.
void ShowPicture(QLabel& label, std::string_view name);
/// The store picture `label` shows; empty when it shows none.
QString ShownPicture(const QLabel& label);

/// Where a button's pop-up menu opens: at the pointer when the pointer is over
/// the button, else (the keyboard pressed it) under its left edge.
QPoint PopupPoint(const QWidget& button);

class ClickableLabel : public QLabel {
  Q_OBJECT

 public:
  /// A picture button showing the store picture `picture` (none when empty).
  ClickableLabel(const char* objectName, std::string_view picture, QWidget* parent);
  /// A clickable caption. It takes no focus: the control it captions does.
  static ClickableLabel* WithText(const char* objectName, const QString& text, QWidget* parent);

  /// Makes the label a check box to assistive technology (an on/off switch
  /// drawn as a picture), showing `checked`. Call again when the state flips.
  void SetAccessibleCheckState(bool checked);

  /// Acts as a click from the keyboard would: pressed, then clicked. Does
  /// nothing while the label is disabled.
  void Activate();

 signals:
  /// Any mouse button went down over the label.
  void pressed();
  /// The left button went down and came up over the label.
  void clicked();

 protected:
  /// A label that shows nothing yet.
  ClickableLabel(const char* objectName, QWidget* parent);

  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  bool leftDown_ = false;
};

}  // namespace veltrix::window
