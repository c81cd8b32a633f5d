#pragma once

// One QApplication per test process, created on first use (the Qt tests run
// on the offscreen platform), and small helpers to drive widgets as a user
// would.

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

namespace veltrix::testing {

inline QApplication& EnsureQApplication() {
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
  static int argc = 1;
  static char name[] = "veltrix_qt_tests";
  static char* argv[] = {name, nullptr};
  // Never destroyed: tearing Qt down in the exit handlers, after the
  // pointing devices the synthetic mouse events created, crashes.
  static auto* app = new QApplication(argc, argv);
  return *app;
}

/// A left click in the middle of `widget`.
inline void ClickWidget(QWidget* widget) {
  if (widget == nullptr) return;
  const QPointF centre(widget->width() / 2.0, widget->height() / 2.0);
  const QPointF global = widget->mapToGlobal(centre);
  QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &release);
}

/// The mouse moving over `widget` with no button down.
inline void MoveMouseOver(QWidget* widget) {
  if (widget == nullptr) return;
  const QPointF centre(widget->width() / 2.0, widget->height() / 2.0);
  QMouseEvent move(QEvent::MouseMove, centre, widget->mapToGlobal(centre), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &move);
}

/// Runs `drive` on the modal dialog named `objectName` as soon as it is open
/// (call before the code that opens it; the dialog's own loop runs it).
inline void WhenModalOpens(const QString& objectName, std::function<void(QWidget&)> drive) {
  auto* poll = new QTimer(QCoreApplication::instance());
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, objectName, drive = std::move(drive)] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog == nullptr || dialog->objectName() != objectName) return;
    poll->stop();
    poll->deleteLater();
    drive(*dialog);
  });
  poll->start();
}

}  // namespace veltrix::testing
