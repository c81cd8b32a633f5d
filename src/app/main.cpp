// veltrix: the window. Shows the splash, then the main window; closing the
// main window ends the process shortly after, even in the middle of a scan.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "BuildInfo.h"
#include "actions/Journal.h"
#include "actions/Recovery.h"
#include "actions/qt/QtActionDialogs.h"
#include "app/MainWindow.h"
#include "app/SplashWindows.h"
#include "platform/Clock.h"
#include "platform/posix/PosixFileOperations.h"
#include "platform/posix/PosixInFlightRecovery.h"
#include "platform/posix/PosixTrash.h"
#include "platform/posix/ProcessLimits.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtShell.h"
#include "platform/qt/QtYielder.h"
#include "window/StartOptions.h"
#include "window/WindowTexts.h"

namespace {

bool HasValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

/// Qt aborts with a long message when it finds no display; say it plainly.
bool DisplayAvailable() {
  return HasValue("DISPLAY") || HasValue("WAYLAND_DISPLAY") || HasValue("QT_QPA_PLATFORM");
}

void CentreOnScreen(QWidget& window) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  QRect frame = window.frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window.move(frame.topLeft());
}

[[noreturn]] void EndProcess() {
  std::fflush(nullptr);
  // At once: a scan or file operation that yielded to get here is not resumed.
  std::_Exit(EXIT_SUCCESS);
}

}  // namespace

int main(int argc, char** argv) {
  const veltrix::window::StartArguments start = veltrix::window::ReadStartArguments(argc, argv);
  switch (start.request) {
    case veltrix::window::StartRequest::ShowHelp:
      std::fputs(veltrix::window::StartHelpText().c_str(), stdout);
      return EXIT_SUCCESS;
    case veltrix::window::StartRequest::ShowVersion:
      std::fputs(veltrix::window::StartVersionText().c_str(), stdout);
      return EXIT_SUCCESS;
    case veltrix::window::StartRequest::BadOption:
      std::fputs(veltrix::window::BadOptionText(start.badOption).c_str(), stderr);
      std::fputs(veltrix::window::StartHelpText().c_str(), stderr);
      return veltrix::window::kUsageExitStatus;
    case veltrix::window::StartRequest::OpenWindow:
      break;
  }
  if (!DisplayAvailable()) {
    std::fputs("veltrix: no display found; set DISPLAY or use veltrix-cli\n", stderr);
    return EXIT_FAILURE;
  }
  veltrix::platform::RaiseOpenFileLimit();
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Veltrix"));
  QApplication::setApplicationVersion(QStringLiteral(VELTRIX_VERSION));
  // Lets the desktop match the window to its desktop entry and icon.
  QGuiApplication::setDesktopFileName(QStringLiteral(VELTRIX_APP_ID));
  // The exit timer ends the program, not the last window closing.
  QApplication::setQuitOnLastWindowClosed(false);

  veltrix::platform::QtShell shell;
  veltrix::platform::QtDialogs dialogs;
  shell.ReportFailuresTo(&dialogs);
  veltrix::actions::QtActionDialogs actionDialogs(dialogs);
  veltrix::platform::QtYielder yielder;
  veltrix::platform::SteadyClock clock;
  veltrix::platform::PosixFileOperations files;
  veltrix::platform::PosixTrash trash;
  veltrix::actions::Journal journal = veltrix::actions::Journal::InDataFolder();
  journal.onFailure = [&dialogs](std::string_view warning) { dialogs.ShowInformation(warning); };

  veltrix::app::SplashWindow splash(shell);
  splash.CentreOnScreen();
  splash.show();
  QCoreApplication::processEvents();

  std::unique_ptr<veltrix::app::MainWindow> mainWindow;
  QTimer::singleShot(veltrix::window::kSplashMilliseconds, [&] {
    mainWindow = std::make_unique<veltrix::app::MainWindow>(
        veltrix::app::MainWindow::Services{dialogs, actionDialogs, shell, yielder, clock, files, trash, journal});
    dialogs.SetOwner(mainWindow.get());
    actionDialogs.SetOwner(mainWindow.get());
    QObject::connect(mainWindow.get(), &veltrix::app::MainWindow::unloaded, [] {
      QTimer::singleShot(veltrix::window::kExitMilliseconds, [] { EndProcess(); });
    });
    // The folders named on the command line, as if typed into the path box.
    mainWindow->AddSearchFolders(start.folders);
    CentreOnScreen(*mainWindow);
    mainWindow->show();
    splash.close();
    // What a crash cut short last time is resolved before anything else.
    veltrix::platform::PosixInFlightRecovery recovery;
    const std::string recovered =
        veltrix::actions::RecoveryMessage(veltrix::actions::RecoverUnfinished(journal, recovery));
    if (!recovered.empty()) dialogs.ShowInformation(recovered);
  });
  return QApplication::exec();
}
