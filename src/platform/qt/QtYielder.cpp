#include "platform/qt/QtYielder.h"

#include <QCoreApplication>

namespace veltrix::platform {

void QtYielder::Yield() {
  const auto now = std::chrono::steady_clock::now();
  if (now - last_ < kInterval) return;
  QCoreApplication::processEvents();
  // Measured after the turn, so a slow repaint does not make every call a turn.
  last_ = std::chrono::steady_clock::now();
}

}  // namespace veltrix::platform
