// Saves PNG pictures of the main window's steps, made the way a user gets
// there: a typed folder path, Scan, then Fix. Usage:
//   veltrix-screenshots OUTPUT_FOLDER
#include <QAbstractItemModel>
#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "actions/Journal.h"
#include "actions/qt/FileActionDialogs.h"
#include "app/MainWindow.h"
#include "app/SplashWindows.h"
#include "formats/qt/FormatsDialog.h"
#include "platform/Clock.h"
#include "platform/posix/PosixFileOperations.h"
#include "platform/posix/PosixTrash.h"
#include "platform/qt/QtShell.h"
#include "platform/qt/QtYielder.h"
#include "settings/SettingsModel.h"
#include "support/ScriptedDialogs.h"

namespace {

using veltrix::app::MainWindow;

// Creates the parent folders first, so a deep sample path can be written in one call; the content
// is written in binary, byte for byte.
void WriteFile(const QString& path, const std::string& content) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  std::ofstream(QFile::encodeName(path).toStdString(), std::ios::binary) << content;
}

/// A small landscape drawn in code and encoded as `format` ("JPG", "PNG"),
/// so the preview has a real picture to decode.
std::string DrawPicture(QSize size, const char* format) {
  QImage image(size, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, size.height());
  sky.setColorAt(0, QColor(0x4A, 0x90, 0xE2));
  sky.setColorAt(1, QColor(0xBF, 0xE0, 0xFF));
  painter.fillRect(image.rect(), sky);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xFF, 0xD2, 0x4A));
  painter.drawEllipse(QPointF(size.width() * 0.78, size.height() * 0.25), size.height() * 0.11,
                      size.height() * 0.11);
  QPainterPath hills;
  hills.moveTo(0, size.height() * 0.7);
  hills.cubicTo(size.width() * 0.3, size.height() * 0.45, size.width() * 0.6, size.height() * 0.85,
                size.width(), size.height() * 0.6);
  hills.lineTo(size.width(), size.height());
  hills.lineTo(0, size.height());
  hills.closeSubpath();
  painter.setBrush(QColor(0x3C, 0x9A, 0x4E));
  painter.drawPath(hills);
  painter.setBrush(QColor(0x2B, 0x6C, 0xB0));
  painter.drawRect(QRectF(0, size.height() * 0.88, size.width(), size.height() * 0.12));
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // The 90 is Qt's quality argument for the chosen format; the encoded bytes come back as a
  // std::string for WriteFile.
  image.save(&buffer, format, 90);
  return bytes.toStdString();
}

/// A few folders with duplicates of several sizes and a near-duplicate.
void MakeSampleTree(const QString& root) {
  // The photo is written three times and the logo, song and notes twice each, so each of them has
  // identical copies in different folders.
  const std::string photo = DrawPicture(QSize(640, 480), "JPG");
  const std::string logo = DrawPicture(QSize(300, 420), "PNG");
  // 350,000 bytes of 's', written to two paths.
  const std::string song(350000, 's');
  const std::string notes = "Meeting notes\nBuy milk\n";
  WriteFile(root + "/Pictures/holiday.jpg", photo);
  WriteFile(root + "/Pictures/Backup/holiday copy.jpg", photo);
  WriteFile(root + "/Downloads/holiday.jpg", photo);
  WriteFile(root + "/Pictures/poster.png", logo);
  WriteFile(root + "/Downloads/poster (1).png", logo);
  WriteFile(root + "/Music/track01.mp3", song);
  WriteFile(root + "/Downloads/track01 (1).mp3", song);
  WriteFile(root + "/Documents/notes.txt", notes);
  WriteFile(root + "/Documents/Old/notes.txt", notes);
  WriteFile(root + "/Documents/report.txt", std::string(9000, 'r'));
  // Same size as report.txt and different only in the last byte: this is the near-duplicate.
  WriteFile(root + "/Documents/report-draft.txt", std::string(8999, 'r') + "x");
  // Large copies and paths well over 150 characters, which the grid must
  // still let the user read.
  const std::string video(25 * 1024 * 1024, 'v');
  const QString deep = root + "/Projects/google-cloud-sdk/lib/googlecloudsdk/third_party/apis/"
                              "storage/v1/resources/generated/client/documentation/archive/2023";
  WriteFile(deep + "/holiday-video-with-a-rather-long-descriptive-name.mp4", video);
  WriteFile(root + "/Videos/holiday-video-with-a-rather-long-descriptive-name.mp4", video);
}

void Settle() {
  // Five passes, so that events posted while one pass runs are handled by a later one.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

void Click(QWidget* widget) {
  // A missing widget is ignored, so the run goes on when a control is not found.
  if (widget == nullptr) return;
  const QPointF centre(widget->width() / 2.0, widget->height() / 2.0);
  const QPointF global = widget->mapToGlobal(centre);
  // A left press and then a release at the centre, with the held buttons set as Qt sets them for
  // real events; the release reports no buttons held.
  QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &release);
  Settle();
}

bool Save(QWidget& window, const QDir& folder, const char* name) {
  // Pending layout and paint events are handled before grab() renders the widget.
  Settle();
  const QString path = folder.filePath(QString::fromLatin1(name));
  const bool saved = window.grab().save(path);
  // Each result is printed as "saved" or "FAILED" with its path.
  std::printf("%s %s\n", saved ? "saved" : "FAILED", qPrintable(path));
  return saved;
}

/// The whole screen, cut to `area` (menus are top-level windows of their own,
/// so a grab of the main window alone would miss them).
bool SaveScreen(const QRect& area, const QDir& folder, const char* name) {
  Settle();
  const QString path = folder.filePath(QString::fromLatin1(name));
  // grabWindow(0) grabs the whole primary screen, and the area is clipped to the screen before
  // copying.
  const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
  const bool saved = screen.copy(area.intersected(screen.rect())).save(path);
  std::printf("%s %s\n", saved ? "saved" : "FAILED", qPrintable(path));
  return saved;
}

/// The grid row whose "File Name" cell reads `fileName`, or -1.
int RowNamed(const QTableView& grid, const QString& fileName) {
  const QAbstractItemModel* model = grid.model();
  for (int row = 0; row < model->rowCount(); ++row) {
    // Column 1 holds the file name, and the first matching row wins.
    if (model->index(row, 1).data().toString() == fileName) return row;
  }
  return -1;
}

bool FocusRow(QTableView& grid, const QString& fileName) {
  const int row = RowNamed(grid, fileName);
  if (row < 0) {
    std::printf("FAILED no row named %s\n", qPrintable(fileName));
    return false;
  }
  // Sets the current index on that row's name cell, then lets the window repaint.
  grid.setCurrentIndex(grid.model()->index(row, 1));
  Settle();
  return true;
}

/// Runs `open` (a modal dialog's loop); once the dialog is up, saves it alone
/// and over the window, then closes it with its No button.
bool CaptureModal(QWidget& window, const QDir& folder, const char* name, const char* overName,
                  const std::function<void()>& open) {
  bool saved = false;
  // The timer fires inside the modal loop that open() starts, 300 ms later. The lambda runs while
  // open() is still blocked, so saved is set before open() returns.
  QTimer::singleShot(300, [&] {
    Settle();
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog == nullptr) {
      std::printf("FAILED no modal dialog for %s\n", name);
      return;
    }
    saved = Save(*dialog, folder, name);
    // The screen grab over the window's frame shows the dialog in place; both saves must succeed.
    saved = SaveScreen(window.frameGeometry(), folder, overName) && saved;
    Click(dialog->findChild<QWidget*>(QStringLiteral("imgNo")));
    // If No did not close the dialog, reject() ends the modal loop so open() can return, and the
    // capture counts as failed.
    if (dialog->isVisible()) {
      std::printf("FAILED No did not close %s\n", name);
      if (auto* modal = qobject_cast<QDialog*>(dialog)) modal->reject();
      saved = false;
    }
  });
  // Blocks until the dialog is closed, either by the timer's click or by reject().
  open();
  return saved;
}

/// More pictures of Step 3: the preview of an image row and of another row,
/// the Manage menu open over the grid, the delete and rename dialogs (closed
/// with No, so no file changes). Called with Step 3 shown after Fix.
bool CaptureStep3Extras(MainWindow& window, const QDir& folder) {
  auto* grid = window.findChild<QTableView*>(QStringLiteral("rptDuplicate"));
  if (grid == nullptr) return false;
  // Each step runs first and is only then combined with ok, so later captures still run after one
  // fails.
  bool ok = FocusRow(*grid, QStringLiteral("holiday.jpg"));
  ok = Save(window, folder, "step3-preview-image.png") && ok;
  ok = FocusRow(*grid, QStringLiteral("notes.txt")) && ok;
  ok = Save(window, folder, "step3-preview-icon.png") && ok;
  ok = FocusRow(*grid, QStringLiteral("poster.png")) && ok;
  ok = Save(window, folder, "step3-preview-portrait.png") && ok;

  // A right click on a row opens the menu there, as a user does it.
  ok = FocusRow(*grid, QStringLiteral("holiday.jpg")) && ok;
  // The menu is opened at the cell's centre, and the mouse events go to the viewport, where a
  // QTableView receives them.
  const QRect cell = grid->visualRect(grid->currentIndex());
  const QPointF at(cell.center());
  const QPointF global = grid->viewport()->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::RightButton, Qt::RightButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(grid->viewport(), &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::RightButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(grid->viewport(), &release);
  Settle();
  auto* menu = window.findChild<QMenu*>(QStringLiteral("mnuManage"));
  if (menu == nullptr || !menu->isVisible()) {
    std::printf("FAILED the Manage menu did not open\n");
    ok = false;
  } else {
    // The menu is a separate top-level window that may reach past the main window, so the screen
    // is cut to the union of both.
    ok = SaveScreen(window.frameGeometry().united(menu->geometry()), folder, "step3-menu.png") && ok;
    menu->close();
    Settle();
  }

  ok = CaptureModal(window, folder, "delete.png", "delete-over-window.png",
                    [&] { veltrix::actions::RunDeleteDialog(&window); }) &&
       ok;
  // A ScriptedDialogs of its own, handed to the rename dialog.
  veltrix::platform::ScriptedDialogs refusals;
  // A validator that returns an empty optional for every name.
  const veltrix::actions::NewNameValidator acceptAll = [](const std::string&) {
    return std::optional<std::string>();
  };
  ok = CaptureModal(window, folder, "rename.png", "rename-over-window.png",
                    [&] { veltrix::actions::RunRenameDialog(&window, "holiday", acceptAll, refusals); }) &&
       ok;
  return ok;
}

bool SaveDialog(QWidget& dialog, const QDir& folder, const char* name) {
  // Shown and grabbed without exec(), so no modal loop runs, then hidden again.
  dialog.show();
  const bool saved = Save(dialog, folder, name);
  dialog.hide();
  return saved;
}

/// The settings, formats and About dialogs, shown without their modal loop.
bool CaptureDialogs(MainWindow& window, veltrix::platform::Shell& shell, const QDir& folder) {
  bool ok = true;
  // The settings dialog is looked up among the window's children by name and skipped if it is
  // absent.
  if (auto* settings = window.findChild<QWidget*>(QStringLiteral("frmSettings"))) {
    ok = SaveDialog(*settings, folder, "settings.png") && ok;
  }
  // Built with the selection that the settings give the formats dialog when it opens.
  veltrix::formats::FormatsDialog formats(window.settings().FormatDialogSelectionOnOpen(), &window);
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
  // The first argument names the output folder; without one the pictures go to a fixed folder
  // under /tmp.
  const QDir output(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/veltrix-shots"));
  QDir().mkpath(output.absolutePath());

  QTemporaryDir work;
  // The run ends with status 1 if the temporary work folder could not be made. The folder, with
  // the sample tree in it, is removed when work goes out of scope.
  if (!work.isValid()) return 1;
  const QString tree = work.filePath(QStringLiteral("Sample"));
  MakeSampleTree(tree);
  const QString settingsFolder = work.filePath(QStringLiteral("config")) + "/";
  // The settings file is written before the window is constructed with settingsPath.
  WriteFile(settingsFolder + "settings.ini",
            "[Include]\nIncludeFormat=0\n[SubFolder]\nisCheckSubFolders=True\n");

  veltrix::platform::ScriptedDialogs dialogs;
  veltrix::platform::QtShell shell;
  veltrix::platform::QtYielder yielder;
  veltrix::platform::SteadyClock clock;
  veltrix::platform::PosixFileOperations files;
  veltrix::platform::PosixTrash trash;
  const std::string settingsPath = QFile::encodeName(settingsFolder).toStdString();
  veltrix::actions::Journal journal{settingsPath};
  // The same ScriptedDialogs fills both of the first two slots; its log of messages is printed at
  // the end.
  MainWindow window({dialogs, dialogs, shell, yielder, clock, files, trash, journal, settingsPath});
  window.show();
  Settle();

  bool ok = Save(window, output, "step1-empty.png");
  auto* typed = window.findChild<QLineEdit*>(QStringLiteral("txtFolderPatch"));
  // A folder path is typed into txtFolderPatch and added with picAddFolderSmall, as a user would
  // do it.
  typed->setText(tree);
  Click(window.findChild<QWidget*>(QStringLiteral("picAddFolderSmall")));
  ok = Save(window, output, "step1.png") && ok;

  Click(window.findChild<QWidget*>(QStringLiteral("imgScan")));
  ok = Save(window, output, "step2-completed.png") && ok;

  Click(window.findChild<QWidget*>(QStringLiteral("imgFix")));
  ok = Save(window, output, "step3.png") && ok;
  ok = CaptureStep3Extras(window, output) && ok;

  ok = CaptureDialogs(window, shell, output) && ok;

  // resize takes pixels; the wide shots repeat Step 3 and then Step 1 at 1200 x 800.
  window.resize(1200, 800);
  ok = Save(window, output, "step3-wide.png") && ok;
  Click(window.findChild<QWidget*>(QStringLiteral("imgStep1")));
  ok = Save(window, output, "step1-wide.png") && ok;

  for (const std::string& message : dialogs.log) std::printf("dialog: %s\n", message.c_str());
  // The exit status is 1 when any capture failed.
  return ok ? 0 : 1;
}
