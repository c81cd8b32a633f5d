// Times the window's own scan of a folder tree: from the click on Scan until
// Step 2 says the scan completed and Step 3 holds the list, on the offscreen
// platform unless another one is chosen. The window is the program's real
// MainWindow with its real event-loop yielder; only the message boxes are
// answered by a script (none is expected) so nothing waits for a person.
//
//   veltrix-window-scan-bench FOLDER [exact|low] [--runs N]
//
// It writes its own settings.ini (in a temporary folder): Max Results at its
// largest (900,000), hidden and read-only files searched, crash protection
// on, every format, file contents not remembered (each run compares afresh).
// Prints one line per run: seconds, files, duplicates, groups, peak memory so
// far; compare with
//   veltrix-cli -r -a exact --hidden --read-only --no-progress --no-cache FOLDER

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "actions/Journal.h"
#include "app/MainWindow.h"
#include "platform/Clock.h"
#include "support/RecordingPlatform.h"
#include "support/ScriptedDialogs.h"
#include "platform/posix/PosixFileOperations.h"
#include "platform/posix/PosixTrash.h"
#include "platform/posix/ProcessLimits.h"
#include "platform/qt/QtYielder.h"
#include "scan/DuplicateScanner.h"

namespace {

using namespace veltrix;

void Click(QWidget* widget) {
  const QPointF centre(widget->width() / 2.0, widget->height() / 2.0);
  const QPointF global = widget->mapToGlobal(centre);
  QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &release);
}

template <typename T = QWidget>
T* Find(QWidget& window, const char* name) {
  T* found = window.findChild<T*>(QString::fromLatin1(name));
  if (found == nullptr) {
    std::fprintf(stderr, "veltrix-window-scan-bench: the window has no %s\n", name);
    std::exit(1);
  }
  return found;
}

double PeakMiB() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  std::string folder;
  std::string accuracy = "exact";
  int runs = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "exact" || arg == "low") {
      accuracy = arg;
    } else if (folder.empty()) {
      folder = arg;
    } else {
      std::fprintf(stderr, "usage: veltrix-window-scan-bench FOLDER [exact|low] [--runs N]\n");
      return 2;
    }
  }
  if (folder.empty()) {
    std::fprintf(stderr, "usage: veltrix-window-scan-bench FOLDER [exact|low] [--runs N]\n");
    return 2;
  }

  QTemporaryDir config;
  const std::string configFolder = config.path().toStdString() + "/";
  std::ofstream(configFolder + "settings.ini")
      << "[Include]\nIncludeFormat=0\n[Settings]\nsldMaxResults=900000\n"
      << (accuracy == "exact" ? "optExact=True\n" : "optLow=True\n")
      << "chkCrashProtection=1\nchkHiddenFiles=1\nchkReadOnlyFiles=1\nchkZeroByteFiles=0\n"
      << "chkRememberContents=0\n";

  platform::RaiseOpenFileLimit();  // as the window's main does
  platform::ScriptedDialogs dialogs;
  platform::RecordingShell shell;
  platform::QtYielder yielder;
  platform::SteadyClock clock;
  // The removals' services are the real ones, though a scan never uses them.
  platform::PosixFileOperations fileOperations;
  platform::PosixTrash trash;
  actions::Journal journal{configFolder};
  app::MainWindow window(app::MainWindow::Services{dialogs, dialogs, shell, yielder, clock, fileOperations,
                                                  trash, journal, configFolder});
  window.show();
  QCoreApplication::processEvents();

  if (!window.isCheckSubFolders()) Click(Find(window, "imgCheckSubFolders"));
  Find<QLineEdit>(window, "txtFolderPatch")->setText(QString::fromStdString(folder));
  Click(Find(window, "picAddFolderSmall"));

  for (int run = 1; run <= runs; ++run) {
    QElapsedTimer timer;
    timer.start();
    Click(Find(window, "imgScan"));  // returns when the scan has wound down
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    const QString message = Find<QLabel>(window, "lblStep2Message")->text();
    const auto& scanner = window.scanner();
    std::printf("run %d: %.3f s, %zu files, %zu duplicates, %d groups, peak %.1f MiB, \"%s\"\n", run,
                seconds, scanner.files().size(), scanner.duplicates().size(),
                scanner.duplicates().GroupCount(), PeakMiB(), message.toUtf8().constData());
    if (!dialogs.log.empty()) std::printf("  a message box was asked for: %s\n", dialogs.log.front().c_str());
    std::fflush(stdout);
  }
  return 0;
}
