#pragma once

// A main window built with scripted dialogs, a recording shell and a settings
// folder of its own, for the window tests.

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "actions/Journal.h"
#include "app/MainWindow.h"
#include "platform/Clock.h"
#include "support/RecordingPlatform.h"
#include "support/ScriptedDialogs.h"
#include "platform/Yielder.h"
#include "platform/posix/PosixFileOperations.h"
#include "platform/posix/PosixTrash.h"
#include "support/QtApplication.h"
#include "support/TempTree.h"
#include "window/qt/ClickableLabel.h"

namespace veltrix::testing {

/// Runs an action at chosen yields of a scan, as if the user clicked then.
class ScriptedYielder final : public platform::Yielder {
 public:
  void Yield() override {
    ++count;
    if (const auto found = actions.find(count); found != actions.end()) found->second();
  }
  std::map<long, std::function<void()>> actions;
  long count = 0;
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureQApplication(); }

  /// Builds the window on first use, so a test can write settings.ini first.
  app::MainWindow& Window() {
    if (!window_) {
      window_ = std::make_unique<app::MainWindow>(
          app::MainWindow::Services{dialogs, dialogs, shell, yielder, clock, fileOperations, trash, journal, config.folder()});
    }
    return *window_;
  }

  template <typename T = QWidget>
  T* Find(const char* name) {
    T* found = Window().findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  QString TextOf(const char* name) { return Find<QLabel>(name)->text(); }
  QString PictureOf(const char* name) { return window::ShownPicture(*Find<QLabel>(name)); }
  bool Shown(const char* name) { return !Find(name)->isHidden(); }
  QAction* Action(const char* name) { return Find<QAction>(name); }

  void WriteSettings(std::string_view content) { config.write("settings.ini", content); }
  std::string SettingsFile() { return readFile(config.path("settings.ini")); }

  /// Types a folder into the path box and clicks the small add icon.
  void AddTypedFolder(const std::string& folder) {
    Find<QLineEdit>("txtFolderPatch")->setText(QString::fromStdString(folder));
    ClickWidget(Find("picAddFolderSmall"));
  }
  /// Chooses a category through the format dialog, as the user does.
  void ChooseFormat(const char* option) {
    WhenModalOpens(QStringLiteral("frmFormats"), [option](QWidget& dialog) {
      dialog.findChild<QRadioButton*>(QString::fromLatin1(option))->setChecked(true);
      dialog.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    });
    ClickWidget(Find("imgFormatInclude"));
  }

  TempTree config;
  TempTree files;
  platform::ScriptedDialogs dialogs;
  platform::RecordingShell shell;
  ScriptedYielder yielder;
  platform::SteadyClock clock;
  platform::PosixFileOperations fileOperations;
  platform::PosixTrash trash;
  actions::Journal journal{config.folder()};

 private:
  std::unique_ptr<app::MainWindow> window_;
};

}  // namespace veltrix::testing
