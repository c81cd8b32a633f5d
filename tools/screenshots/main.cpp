// Saves PNG pictures of the main window's steps, made the way a user gets
// there: a typed folder path, Scan, then Fix. Usage:
//   veltrix-screenshots OUTPUT_FOLDER
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <fstream>
#include <string>

#include "app/MainWindow.h"
#include "app/SplashWindows.h"
#include "formats/qt/FormatsDialog.h"
#include "platform/Clock.h"
#include "platform/ScriptedDialogs.h"
#include "platform/qt/QtShell.h"
#include "platform/qt/QtYielder.h"

namespace {

using veltrix::app::MainWindow;

void WriteFile(const QString& path, const std::string& content) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  std::ofstream(QFile::encodeName(path).toStdString(), std::ios::binary) << content;
}

/// A few folders with duplicates of several sizes and a near-duplicate.
void MakeSampleTree(const QString& root) {
  const std::string photo(48000, 'p');
  const std::string song(350000, 's');
  const std::string notes = "Meeting notes\nBuy milk\n";
  WriteFile(root + "/Pictures/holiday.jpg", photo);
  WriteFile(root + "/Pictures/Backup/holiday copy.jpg", photo);
  WriteFile(root + "/Downloads/holiday.jpg", photo);
  WriteFile(root + "/Music/track01.mp3", song);
  WriteFile(root + "/Downloads/track01 (1).mp3", song);
  WriteFile(root + "/Documents/notes.txt", notes);
  WriteFile(root + "/Documents/Old/notes.txt", notes);
  WriteFile(root + "/Documents/report.txt", std::string(9000, 'r'));
  WriteFile(root + "/Documents/report-draft.txt", std::string(8999, 'r') + "x");
}

void Settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

void Click(QWidget* widget) {
  if (widget == nullptr) return;
  const QPointF centre(widget->width() / 2.0, widget->height() / 2.0);
  const QPointF global = widget->mapToGlobal(centre);
  QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &release);
  Settle();
}

bool Save(QWidget& window, const QDir& folder, const char* name) {
  Settle();
  const QString path = folder.filePath(QString::fromLatin1(name));
  const bool saved = window.grab().save(path);
  std::printf("%s %s\n", saved ? "saved" : "FAILED", qPrintable(path));
  return saved;
}

/// Room for more pictures of Step 3: the preview of a focused row, the
/// Manage menu open, the delete and rename dialogs. Called with Step 3 shown
/// after Fix.
bool CaptureStep3Extras(MainWindow& window, const QDir& folder) {
  (void)window;
  (void)folder;
  return true;
}

bool SaveDialog(QWidget& dialog, const QDir& folder, const char* name) {
  dialog.show();
  const bool saved = Save(dialog, folder, name);
  dialog.hide();
  return saved;
}

/// The settings, formats and About dialogs, shown without their modal loop.
bool CaptureDialogs(MainWindow& window, veltrix::platform::Shell& shell, const QDir& folder) {
  bool ok = true;
  if (auto* settings = window.findChild<QWidget*>(QStringLiteral("frmSettings"))) {
    ok = SaveDialog(*settings, folder, "settings.png") && ok;
  }
  veltrix::formats::FormatsDialog formats(window.settings(), &window);
  ok = SaveDialog(formats, folder, "formats.png") && ok;
  veltrix::app::AboutDialog about(shell, &window);
  ok = SaveDialog(about, folder, "about.png") && ok;
  veltrix::app::SplashWindow splash(shell);
  ok = SaveDialog(splash, folder, "splash.png") && ok;
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const QDir output(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/veltrix-shots"));
  QDir().mkpath(output.absolutePath());

  QTemporaryDir work;
  if (!work.isValid()) return 1;
  const QString tree = work.filePath(QStringLiteral("Sample"));
  MakeSampleTree(tree);
  const QString settingsFolder = work.filePath(QStringLiteral("config")) + "/";
  WriteFile(settingsFolder + "settings.ini",
            "[Include]\nIncludeFormat=0\n[SubFolder]\nisCheckSubFolders=True\n");

  veltrix::platform::ScriptedDialogs dialogs;
  veltrix::platform::QtShell shell;
  veltrix::platform::QtYielder yielder;
  veltrix::platform::SteadyClock clock;
  MainWindow window({dialogs, shell, yielder, clock, QFile::encodeName(settingsFolder).toStdString()});
  window.show();
  Settle();

  bool ok = Save(window, output, "step1-empty.png");
  auto* typed = window.findChild<QLineEdit*>(QStringLiteral("txtFolderPatch"));
  typed->setText(tree);
  Click(window.findChild<QWidget*>(QStringLiteral("picAddFolderSmall")));
  ok = Save(window, output, "step1.png") && ok;

  Click(window.findChild<QWidget*>(QStringLiteral("imgScan")));
  ok = Save(window, output, "step2-completed.png") && ok;

  Click(window.findChild<QWidget*>(QStringLiteral("imgFix")));
  ok = Save(window, output, "step3.png") && ok;
  ok = CaptureStep3Extras(window, output) && ok;

  ok = CaptureDialogs(window, shell, output) && ok;

  window.resize(1200, 800);
  ok = Save(window, output, "step3-wide.png") && ok;
  Click(window.findChild<QWidget*>(QStringLiteral("imgStep1")));
  ok = Save(window, output, "step1-wide.png") && ok;

  for (const std::string& message : dialogs.log) std::printf("dialog: %s\n", message.c_str());
  return ok ? 0 : 1;
}
