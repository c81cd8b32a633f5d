#pragma once

// The questions the Step 3 commands ask before they act: which delete
// method, what new name, what to do with last copies, and whether to undo
// what was just done. The window answers them with its dialogs
// (actions/qt/QtActionDialogs.h); tests script the answers.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace veltrix::actions {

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

class ActionDialogs {
 public:
  virtual ~ActionDialogs() = default;

  /// A warning with the buttons "Keep One of Each" (the default, also for
  /// Enter), "Remove All" and "Cancel" (also Escape and the close box).
  virtual LastCopyAnswer AskKeepOneOfEach(std::string_view question) = 0;
  /// A message box with the information icon, an OK button (the default) and
  /// an "Undo" button; true when Undo was pressed.
  virtual bool ShowInformationOfferingUndo(std::string_view text) = 0;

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

}  // namespace veltrix::actions
