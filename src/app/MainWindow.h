#pragma once

// The main window (`frmMain`): the toolbar with the step tabs and the menu
// button, the three step panels, the status bars, the picture buttons' hover,
// the layout on every resize, the main menu and the life of a scan.

#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "actions/FolderLists.h"
#include "scan/DuplicateScanner.h"
#include "settings/DataFolder.h"
#include "settings/SubFolderFlag.h"
#include "window/HoverRules.h"
#include "window/StepSwitching.h"

class QAction;
class QLabel;
class QMenu;

namespace veltrix::platform {
class Clock;
class Dialogs;
class FileOperations;
class Trash;
class Shell;
class Yielder;
}  // namespace veltrix::platform
namespace veltrix::actions {
class ActionDialogs;
class Journal;
}
namespace veltrix::settings {
class SettingsDialog;
class SettingsModel;
class SettingsStore;
}  // namespace veltrix::settings

namespace veltrix::app {

class Step1Panel;
class Step2Panel;
class Step3Panel;

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  struct Services {
    platform::Dialogs& dialogs;
    /// The Step 3 commands' own questions.
    actions::ActionDialogs& actionDialogs;
    platform::Shell& shell;
    /// Gives the event loop a turn during a scan (with crash protection on).
    platform::Yielder& yielder;
    const platform::Clock& clock;
    /// What the Step 3 removals act through, and where they are journaled.
    platform::FileOperations& files;
    platform::Trash& trash;
    actions::Journal& journal;
    /// The folder of settings.ini, ending in "/"; empty for the data folder
    /// (VELTRIX_DATA_DIR, else $XDG_CONFIG_HOME/Veltrix/).
    std::string settingsFolder = {};
  };

  /// Runs the start-up sequence: data folder, settings, sub-directory flag;
  /// Step 1 is current.
  explicit MainWindow(Services services, QWidget* parent = nullptr);
  ~MainWindow() override;

  /// Adds each folder to the search list as the typed-path box does (a
  /// relative one from the current folder); a folder that cannot be added
  /// is reported as a typed one is.
  void AddSearchFolders(const std::vector<std::string>& folders);

  void ShowStep1() { ShowStep(window::Step::One); }
  void ShowStep2() { ShowStep(window::Step::Two); }
  void ShowStep3() { ShowStep(window::Step::Three); }

  /// Restores the highlighted picture button and empties the hover key.
  void ClearHover();
  const std::string& strHoverButton() const { return hover_.strHoverButton(); }

  settings::SettingsModel& settings() { return *settings_; }
  bool isCheckSubFolders() const { return subFolder_.isCheckSubFolders(); }
  const scan::DuplicateScanner& scanner() const { return scanner_; }
  /// How many folders the last scan could not read.
  int skippedFolderCount() const { return skippedFolders_; }

 signals:
  /// The window was closed (Unload): the program ends shortly after.
  void unloaded();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildToolbar();
  void BuildStatusBars();
  void BuildMenu();
  void WatchMouse();
  void ApplyLayout();
  void ShowStep(window::Step step);
  void ShowHover(const std::optional<window::PictureAssignment>& assignment);
  void OpenMenu();

  void OnScanClicked();
  void BeginScan();
  void RunScan();
  /// cache.db in the data folder; "" when there is none.
  std::string ContentCachePath() const;
  /// The settings dialog's "Forget": empties the content cache.
  void ForgetContents();
  void WindDown(bool aborted);
  void OnStopClicked();
  void OnExit();
  void OnSettings();
  void OnAbout();
  void SetStepTabsEnabled(bool enabled);
  void SetWindowCommandsEnabled(bool enabled);

  Services services_;
  settings::DataFolder dataFolder_;
  std::unique_ptr<settings::SettingsStore> store_;
  std::unique_ptr<settings::SettingsModel> settings_;
  settings::SubFolderFlag subFolder_;
  actions::FolderList searchFolders_;
  actions::FolderList excludeFolders_;
  scan::DuplicateScanner scanner_;
  window::HoverState hover_;
  int skippedFolders_ = 0;

  QWidget* toolbar_ = nullptr;
  std::array<QLabel*, 3> tabs_{};
  std::array<QWidget*, 3> panels_{};
  std::array<QWidget*, 3> statusBars_{};
  Step1Panel* step1_ = nullptr;
  Step2Panel* step2_ = nullptr;
  Step3Panel* step3_ = nullptr;
  QLabel* lblStep2Message_ = nullptr;
  QLabel* lblElapsedTime_ = nullptr;
  QLabel* lblTimeRemaining_ = nullptr;
  QLabel* lblStep3Message_ = nullptr;
  QMenu* menu_ = nullptr;
  QLabel* menuButton_ = nullptr;
  std::map<std::string, QAction*, std::less<>> menuActions_;
  settings::SettingsDialog* settingsDialog_ = nullptr;
  /// The picture buttons by control name.
  std::map<std::string, QLabel*, std::less<>> buttons_;
  QWidget* searchListViewport_ = nullptr;
};

}  // namespace veltrix::app
