#pragma once

// "Delete this file" and "Delete Selected Files": the confirmation dialog
// offers the trash or permanent deletion; a deleted file's row becomes
// resolved and stays in the list.

#include <string>

#include "platform/FileRecord.h"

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

/// Moves the scanned file to the trash; false when it is gone or changed
/// since the scan.
bool SendToRecycleBin(platform::FileOperations& files, platform::Trash& trash,
                      const platform::ScannedFile& file, std::string* trashedAs = nullptr);
/// Removes the file for good. A write-protected file (owner may not write it)
/// is refused, as its message to the user says.
bool DeletePermanently(platform::FileOperations& files, const platform::ScannedFile& file);

/// The single-file routines. Without a focused row they report the failure
/// message like any other failure.
void RecycleFocusedFile(ActionContext& context);
void DeleteFocusedFile(ActionContext& context);
void RecycleCheckedFiles(ActionContext& context);
void DeleteCheckedFiles(ActionContext& context);

}  // namespace veltrix::actions
