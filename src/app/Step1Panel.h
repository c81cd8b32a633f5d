#pragma once

// The Step 1 panel (`picStep1`): the Search Folders and Exclude Folders lists,
// the typed-path box, the sub-directory toggle, the format category and the
// Scan button. Edits go through the folder-list and settings logic; the panel
// only shows their state.

#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;

namespace veltrix::actions {
class FolderList;
}
namespace veltrix::platform {
class Dialogs;
}
namespace veltrix::settings {
class SettingsModel;
class SettingsStore;
class SubFolderFlag;
}  // namespace veltrix::settings
namespace veltrix::window {
class ClickableLabel;
}

namespace veltrix::app {

class FolderListView;

class Step1Panel : public QWidget {
  Q_OBJECT

 public:
  struct Services {
    platform::Dialogs& dialogs;
    settings::SettingsModel& settings;
    settings::SettingsStore& store;
    settings::SubFolderFlag& subFolder;
    actions::FolderList& searchFolders;
    actions::FolderList& excludeFolders;
  };

  Step1Panel(Services services, QWidget* parent);
  /// Detaches the folder list views before the lists they watch go away.
  ~Step1Panel() override;

  /// lblIncludeFormats from the model's format choice.
  void ShowFormatCaption();
  /// The toggle picture from the sub-directory flag.
  void ShowSubFolderFlag();

 signals:
  void scanClicked();

 private:
  void AddTypedFolder();
  void ToggleSubFolders();
  void ChooseFormats();

  Services services_;
  QLineEdit* typedPath_ = nullptr;
  window::ClickableLabel* subFolderToggle_ = nullptr;
  QLabel* formatCaption_ = nullptr;
  FolderListView* searchView_ = nullptr;
  FolderListView* excludeView_ = nullptr;
};

}  // namespace veltrix::app
