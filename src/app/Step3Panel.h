#pragma once

// The Step 3 panel (`picStep3`): the results grid, the preview pane, the
// Manage button, the list progress bar and the banners, and the commands of
// the grid's menu. The main window creates it, places its children by object
// name through the window layout, and tells it about scans.

#include <QWidget>
#include <cstdint>

class QLabel;

namespace veltrix::platform {
class Dialogs;
class FileOperations;
class Shell;
class Trash;
class Yielder;
}  // namespace veltrix::platform
namespace veltrix::actions {
class ActionDialogs;
class Journal;
}
namespace veltrix::results {
class ModificationTimes;
class ResultList;
}
namespace veltrix::scan {
class DuplicateTable;
}
namespace veltrix::settings {
class SettingsModel;
class SettingsStore;
}

namespace veltrix::app {

class Step3Panel : public QWidget {
  Q_OBJECT

 public:
  struct Services {
    platform::Dialogs& dialogs;
    /// The commands' own questions (delete method, new name, last copies, undo).
    actions::ActionDialogs& actionDialogs;
    /// The settings record (crash protection) at the moment a command runs.
    settings::SettingsModel& settings;
    /// `lblStep3Message` on the main window's Step 3 status bar.
    QLabel* statusLabel = nullptr;
    /// The keep-rules' modification times; none for lstat of each row.
    results::ModificationTimes* modificationTimes = nullptr;
    /// What the removals act through, and where they are journaled.
    platform::FileOperations& files;
    platform::Trash& trash;
    platform::Shell& shell;
    platform::Yielder& yielder;
    actions::Journal& journal;
    /// Where "Largest Groups First" is kept; none keeps it for this run only.
    settings::SettingsStore* store = nullptr;
  };

  Step3Panel(Services services, QWidget* parent);
  ~Step3Panel() override;

  /// The last scan's groups (owned by the scanner, valid until the next scan)
  /// and the number of files it collected, for the summary line.
  void SetScanResults(const scan::DuplicateTable* duplicates, std::int64_t totalFiles);
  /// The start of a scan: the list and the preview are emptied.
  void ClearForNewScan();
  /// Fix: builds the list from the last scan's groups. The main window shows
  /// Step 3 first.
  void FixDuplicates();
  /// The Step 3 tab was clicked (after the main window showed Step 3): builds
  /// the list when the Fix button is visible and the list is empty, unless a
  /// build or a batch is running.
  void OnStep3Tab(bool fixButtonVisible);
  /// The grid's Path column width by the window layout's rule; the column
  /// gives up what the user's File Name and Size widths took beyond theirs.
  void SetPathColumnWidth(int pixels);
  /// True while a list build, a batch or an export runs.
  bool IsBusy() const;
  /// Drops the previewed image (the window is closing).
  void ReleasePreview();
  /// The rows the grid shows.
  const results::ResultList& Rows() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 signals:
  /// Off before a long run (the window disables `mnuSettings`, `mnuExit`,
  /// `imgStep1` and `imgStep2`), on again after it.
  void windowCommandsEnabled(bool enabled);

 private:
  struct Impl;
  Impl* impl_ = nullptr;
};

}  // namespace veltrix::app
