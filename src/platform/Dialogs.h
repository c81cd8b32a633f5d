#pragma once

// The message boxes and modal dialogs the logic opens. The window implements
// them with Qt widgets; tests script the answers (ScriptedDialogs.h). Every
// path crossing this interface is the file system's bytes, not display text.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace veltrix::platform {

/// The two ways the delete dialog offers.
enum class DeleteMethod { Recycle, Permanent };

/// The answers to "every copy of these groups is selected".
enum class LastCopyAnswer {
  KeepOneOfEach,  // each such group's first file stays
  RemoveAll,      // the last copies go too
  Cancel,         // nothing is done
};

/// Checks the text of the rename dialog when the user confirms it. Returns the
/// message to show while the dialog stays open, or nothing to accept the text.
using NewNameValidator = std::function<std::optional<std::string>(const std::string& typed)>;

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

  /// A warning with the buttons "Keep One of Each" (the default, also for
  /// Enter), "Remove All" and "Cancel" (also Escape and the close box).
  virtual LastCopyAnswer AskKeepOneOfEach(std::string_view question) = 0;
  /// A message box with the information icon, an OK button (the default) and
  /// an "Undo" button; true when Undo was pressed.
  virtual bool ShowInformationOfferingUndo(std::string_view text) = 0;

  /// The folder-browse dialog; the chosen folder or "" when cancelled.
  virtual std::string BrowseForFolder(std::string_view title) = 0;
  /// The save-file dialog, opened with an empty file name. `filter` is one
  /// entry in the form "Description (*.ext)". The chosen path or "" when
  /// cancelled.
  virtual std::string AskSaveFileName(std::string_view title, std::string_view filter) = 0;

  /// The delete dialog, which opens with the recycle method chosen each time.
  /// The confirmed method, or nothing when the user answered No or closed it.
  virtual std::optional<DeleteMethod> AskDeleteMethod() = 0;

  /// The rename dialog, prefilled with `currentName`. On Yes the dialog calls
  /// `validate` with the text as typed; when it returns a message the dialog
  /// shows it (information icon) and stays open. Returns the accepted text
  /// exactly as typed, or nothing when the user answered No or closed it.
  virtual std::optional<std::string> AskNewFileName(std::string_view currentName,
                                                    const NewNameValidator& validate) = 0;
};

}  // namespace veltrix::platform
