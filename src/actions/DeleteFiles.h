#pragma once

// "Delete this file" and "Delete Selected Files": the confirmation dialog
// offers the trash or permanent deletion; a deleted file's row becomes
// resolved and stays in the list.

#include <string>

namespace veltrix::platform {
class FileOperations;
class Trash;
}  // namespace veltrix::platform

namespace veltrix::actions {

struct ActionContext;

/// The "Delete this file" command: the focused row's file, checked or not.
/// Refreshes the summary after the dialog, whatever the answer.
void DeleteThisFile(ActionContext& context);

/// The "Delete Selected Files" command: every checked, unresolved row. Runs
/// DisableCommands before the dialog, EnableCommands and the summary refresh
/// after it, whatever the answer.
void DeleteSelectedFiles(ActionContext& context);

/// Moves the file to the trash; false when it no longer exists.
bool SendToRecycleBin(platform::FileOperations& files, platform::Trash& trash,
                      const std::string& path);
/// Removes the file for good. A write-protected file (owner may not write it)
/// is refused, as its message to the user says.
bool DeletePermanently(platform::FileOperations& files, const std::string& path);

/// The single-file routines. Without a focused row they report the failure
/// message like any other failure.
void RecycleFocusedFile(ActionContext& context);
void DeleteFocusedFile(ActionContext& context);
void RecycleCheckedFiles(ActionContext& context);
void DeleteCheckedFiles(ActionContext& context);

}  // namespace veltrix::actions
