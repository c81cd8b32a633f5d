#pragma once

// Shared pieces of the Step 3 window tests: one QApplication per process, an
// environment variable set for one test, and waiting for a modal dialog.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

namespace veltrix::testing {

inline QApplication& EnsureQApplication() {
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
  static int argc = 1;
  static char name[] = "veltrix_step3_qt_tests";
  static char* argv[] = {name, nullptr};
  // Never destroyed: Qt's own globals are gone by the time static objects
  // are torn down at exit.
  static auto* app = new QApplication(argc, argv);
  return *app;
}

/// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (saved_) setenv(name_, saved_->c_str(), 1);
    else unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

/// Runs `drive` with the modal dialog named `objectName` once it is open.
/// Polls from the dialog's own event loop.
inline void WhenDialogOpens(const char* objectName, std::function<void(QWidget*)> drive) {
  auto* poll = new QTimer(QCoreApplication::instance());
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, objectName, drive = std::move(drive)] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog == nullptr || dialog->objectName() != objectName) return;
    poll->stop();
    poll->deleteLater();
    drive(dialog);
  });
  poll->start();
}

}  // namespace veltrix::testing
