/*
 * Puts text on the system clipboard only when the running application is a QGuiApplication.
 */
#include "platform/qt/QtClipboard.h"
#include "platform/qt/QtText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

namespace veltrix::platform {

bool QtClipboard::SetText(std::string_view text) {
  // A plain QCoreApplication has no clipboard, so this returns false without touching one.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return false;
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return false;
  clipboard->setText(ToQString(text));
  return true;
}

}  // namespace veltrix::platform
