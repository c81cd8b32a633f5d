#pragma once

// The message boxes and file dialogs the logic opens. The window implements
// them with Qt widgets; tests script the answers (tests/support/ScriptedDialogs.h).
// The questions the Step 3 commands ask are theirs (actions/ActionDialogs.h). Every
// path crossing this interface is the file system's bytes, not display text.

#include <string>
#include <string_view>

namespace veltrix::platform {

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  /// A message box with the information icon and an OK button.
  virtual void ShowInformation(std::string_view text) = 0;
  /// A message box with an OK button and no icon.
  virtual void ShowMessage(std::string_view text) = 0;
  /// A Yes/No question without icon; true for Yes.
  virtual bool AskYesNo(std::string_view question) = 0;
  /// A Yes/No warning whose default (Enter, Escape) is No; true for Yes.
  virtual bool AskYesNoDefaultNo(std::string_view question) = 0;

  /// The folder-browse dialog; the chosen folder or "" when cancelled.
  virtual std::string BrowseForFolder(std::string_view title) = 0;
  /// The save-file dialog, opened with an empty file name. `filter` is one
  /// entry in the form "Description (*.ext)". The chosen path or "" when
  /// cancelled.
  virtual std::string AskSaveFileName(std::string_view title, std::string_view filter) = 0;

};

}  // namespace veltrix::platform
