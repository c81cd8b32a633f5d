// Times the Step 3 grid with a large synthetic result: how long the list build
// takes in a real Step3Panel, and how long scrolling through it takes (page by
// page to the end, and row by row with the keyboard, which also runs the
// preview for every row). Runs on the offscreen platform unless another one is
// chosen.
//
//   veltrix-grid-bench [rows] [--real]      (default 200000)
//
// With --real the rows are real files: the same tree is written to a
// temporary folder and scanned, so the build also checks every row's file
// against the scan's record (a stat each) as the window does. Without it the
// rows have no record and the build checks nothing: the difference is the
// cost of the check.

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fstream>
#include <filesystem>

#include "app/Step3Panel.h"
#include "platform/Clock.h"
#include "platform/Yielder.h"
#include "platform/posix/ScannedFileAccess.h"
#include "scan/DuplicateScanner.h"
#include "support/ScriptedDialogs.h"
#include "results/ResultRow.h"
#include "scan/ScanTables.h"
#include "settings/SettingsModel.h"
#include "settings/SettingsStore.h"

namespace {

using namespace veltrix;

/// Groups of two to four files in 2,500 folders with names of ordinary length,
/// listed in the scanner's order: groups contiguous and numbered from 0.
scan::DuplicateTable SyntheticTable(int rows) {
  scan::DuplicateTable table(static_cast<std::size_t>(rows));
  int group = 0;
  int added = 0;
  while (added < rows) {
    const int members = std::min(2 + group % 3, rows - added);
    for (int m = 0; m < members; ++m, ++added) {
      const int folder = (group * 7 + m * 613) % 2500;
      table.Add({"/home/someone/Pictures/Holiday " + std::to_string(folder / 50) + "/Day " +
                     std::to_string(folder % 50) + "/IMG_" + std::to_string(100000 + added) + ".JPG",
                 1000 + group * 17LL, group, {}});
    }
    ++group;
  }
  return table;
}

/// Writes the synthetic tree under `root` (each group's files with the same
/// content, different from every other group's) and scans it at Exact.
const scan::DuplicateTable& ScanRealTree(const std::string& root, int rows, scan::DuplicateScanner& scanner) {
  const scan::DuplicateTable synthetic = SyntheticTable(rows);
  for (const scan::DuplicateEntry& entry : synthetic.entries()) {
    const std::filesystem::path path = root + entry.path;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "group " << entry.group << "\n";
  }
  scan::ScanRequest request;
  request.searchFolders = {root + "/"};
  request.includeSubFolders = true;
  request.formatCategory = 0;
  request.settings.maxResults = 0;
  request.settings.accuracy = scan::kAccuracyExact;
  request.settings.crashProtection = false;
  scan::NullScanObserver observer;
  platform::NullYielder yielder;
  platform::SteadyClock clock;
  scanner.RunScan(request, observer, yielder, clock);
  return scanner.duplicates();
}

/// The check alone: every row's file against its record, as the build does it.
double CheckAllMs(const scan::DuplicateTable& table) {
  QElapsedTimer timer;
  timer.start();
  std::size_t unchanged = 0;
  platform::ScannedFileChecker checker;
  for (const scan::DuplicateEntry& entry : table.entries()) {
    unchanged += checker.Check({entry.path, entry.record}) == platform::FileState::Unchanged;
  }
  if (unchanged != table.size()) std::fprintf(stderr, "%zu of %zu unchanged\n", unchanged, table.size());
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

struct StepTimes {
  int steps = 0;
  double totalMs = 0;
  double worstMs = 0;
};

/// Runs `step` until it returns false, letting the view repaint after each one.
template <typename Step>
StepTimes TimeSteps(QWidget* view, Step step) {
  StepTimes times;
  QElapsedTimer total;
  total.start();
  for (;;) {
    QElapsedTimer one;
    one.start();
    if (!step()) break;
    view->repaint();
    QCoreApplication::processEvents();
    const double ms = static_cast<double>(one.nsecsElapsed()) / 1e6;
    times.worstMs = std::max(times.worstMs, ms);
    ++times.steps;
  }
  times.totalMs = static_cast<double>(total.nsecsElapsed()) / 1e6;
  return times;
}

double BuildMs(app::Step3Panel& panel) {
  QElapsedTimer timer;
  timer.start();
  panel.FixDuplicates();
  QCoreApplication::processEvents();
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  int rows = 200000;
  bool real = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--real") {
      real = true;
    } else {
      rows = std::max(1, std::atoi(argv[i]));
    }
  }

  QTemporaryDir realRoot;
  scan::DuplicateScanner scanner;
  const scan::DuplicateTable synthetic = real ? scan::DuplicateTable(0) : SyntheticTable(rows);
  const scan::DuplicateTable& table =
      real ? ScanRealTree(realRoot.path().toStdString(), rows, scanner) : synthetic;
  const double checkMs = real ? CheckAllMs(table) : 0;
  platform::ScriptedDialogs dialogs;
  settings::SettingsStore store("");
  settings::SettingsModel settingsModel(store);
  QLabel status;
  app::Step3Panel panel(app::Step3Panel::Services{dialogs, settingsModel, &status}, nullptr);
  panel.show();
  (void)QTest::qWaitForWindowExposed(&panel);
  panel.SetScanResults(&table, rows);

  settingsModel.record.isCrashProtection = false;
  const double buildPlain = BuildMs(panel);
  settingsModel.record.isCrashProtection = true;
  const double buildYielding = BuildMs(panel);
  if (panel.Rows().size() != static_cast<std::size_t>(rows)) {
    std::fprintf(stderr, "the list holds %zu rows, expected %d\n", panel.Rows().size(), rows);
    return 1;
  }

  auto* grid = panel.findChild<QTableView*>("rptDuplicate");
  QScrollBar* bar = grid->verticalScrollBar();
  const StepTimes pages = TimeSteps(grid->viewport(), [&] {
    if (bar->value() >= bar->maximum()) return false;
    bar->setValue(std::min(bar->maximum(), bar->value() + bar->pageStep()));
    return true;
  });
  const StepTimes jump = TimeSteps(grid->viewport(), [&, done = false]() mutable {
    if (done) return false;
    bar->setValue(0);
    grid->scrollToBottom();
    done = true;
    return true;
  });

  grid->setFocus();
  grid->setCurrentIndex(grid->model()->index(rows / 2, 1));
  int keys = 0;
  const StepTimes arrows = TimeSteps(grid->viewport(), [&] {
    if (keys++ >= 2000) return false;
    QTest::keyClick(grid, Qt::Key_Down);
    return true;
  });

  // Row by row over two copies of a 20-megapixel photo: each focus change
  // decodes the picture again, at the viewer's size.
  QTemporaryDir photos;
  QImage photo(5472, 3648, QImage::Format_RGB32);
  {
    QPainter painter(&photo);
    painter.fillRect(photo.rect(), QLinearGradient(0, 0, 5472, 3648));
    for (int i = 0; i < 200; ++i) painter.fillRect((i * 797) % 5400, (i * 331) % 3600, 60, 40, QColor::fromHsv(i % 360, 200, 200));
  }
  const std::string first = (photos.path() + "/a.jpg").toStdString();
  const std::string second = (photos.path() + "/b.jpg").toStdString();
  photo.save(QString::fromStdString(first), "JPG", 90);
  photo.save(QString::fromStdString(second), "JPG", 90);
  scan::DuplicateTable photoTable(2);
  photoTable.Add({first, 1, 0, {}});
  photoTable.Add({second, 1, 0, {}});
  panel.SetScanResults(&photoTable, 2);
  panel.FixDuplicates();
  int photoSteps = 0;
  const StepTimes photoRows = TimeSteps(grid->viewport(), [&] {
    if (photoSteps >= 40) return false;
    grid->setCurrentIndex(grid->model()->index(photoSteps++ % 2, 1));
    return true;
  });
  const auto* dimension = panel.findChild<QLabel*>("lblDimension");

  std::printf("rows                         %d (%s)\n", rows,
              real ? "real files: every row checked against the scan" : "invented paths: no check");
  if (real) std::printf("the check alone              %.0f ms (%.2f us a row)\n", checkMs, checkMs * 1000 / rows);
  std::printf("build, crash protection off  %.0f ms\n", buildPlain);
  std::printf("build, crash protection on   %.0f ms\n", buildYielding);
  std::printf("page by page to the end      %d pages, %.0f ms, %.2f ms a page, worst %.2f ms\n",
              pages.steps, pages.totalMs, pages.totalMs / std::max(1, pages.steps), pages.worstMs);
  std::printf("jump to the end              %.2f ms\n", jump.worstMs);
  std::printf("row by row (Down key)        %d rows, %.0f ms, %.3f ms a row, worst %.2f ms\n",
              arrows.steps, arrows.totalMs, arrows.totalMs / std::max(1, arrows.steps), arrows.worstMs);
  std::printf("20-megapixel JPEG preview    %d focus changes, %.1f ms each, worst %.1f ms (%s)\n",
              photoRows.steps, photoRows.totalMs / std::max(1, photoRows.steps), photoRows.worstMs,
              qPrintable(dimension->text()));
  return 0;
}
