/*
 * Drives a ClickableLabel with synthetic mouse events and counts its pressed and clicked signals
 * through QSignalSpy. Each case presses at (5, 5) inside a 20 x 20 label, then releases the same
 * button either there or at (50, 5), outside the label.
 */
#include "window/qt/ClickableLabel.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QSignalSpy>

#include "support/QtApplication.h"

namespace veltrix::window {
namespace {

struct ClickCase {
  const char* what;
  Qt::MouseButton button;
  QPointF releaseAt;
  int clicks;
};

void Send(QWidget& widget, QEvent::Type type, Qt::MouseButton button, QPointF at) {
  // The buttons held after the event: the pressed button on a press and none after the release, as
  // Qt reports them for real events.
  const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? button : Qt::NoButton;
  QMouseEvent event(type, at, widget.mapToGlobal(at), button, held, Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &event);
}

TEST(ClickableLabelTest, ClicksOnlyWhenTheLeftButtonGoesDownAndComesUpOverIt) {
  testing::EnsureQApplication();
  const ClickCase cases[] = {
      {"left press and release over it", Qt::LeftButton, QPointF(5, 5), 1},
      {"left release dragged off it", Qt::LeftButton, QPointF(50, 5), 0},
      {"right button", Qt::RightButton, QPointF(5, 5), 0},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.what);
    ClickableLabel label("imgScan", "imgScan", nullptr);
    label.resize(20, 20);
    QSignalSpy pressed(&label, &ClickableLabel::pressed);
    QSignalSpy clicked(&label, &ClickableLabel::clicked);
    Send(label, QEvent::MouseButtonPress, c.button, QPointF(5, 5));
    Send(label, QEvent::MouseButtonRelease, c.button, c.releaseAt);
    // pressed fires on the press of any button; clicked only fires for a left press that is
    // released over the label.
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(clicked.count(), c.clicks);
    // After the press and release the label shows the "imgScan" picture again.
    EXPECT_EQ(ShownPicture(label), "imgScan");
  }
}

}  // namespace
}  // namespace veltrix::window
