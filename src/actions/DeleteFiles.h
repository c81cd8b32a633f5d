#pragma once

// "Delete this file" and "Delete Selected Files": the confirmation dialog
// offers the trash or permanent deletion; a deleted file's row becomes
// resolved and stays in the list. "Undo Last Removal" takes a run back.

namespace veltrix::actions {

struct ActionContext;

/// The "Delete this file" command: the focused row's file, checked or not.
/// Refreshes the summary after the dialog, whatever the answer.
void DeleteThisFile(ActionContext& context);

/// The "Delete Selected Files" command: every checked, unresolved row. Runs
/// DisableCommands before the dialog, EnableCommands and the summary refresh
/// after it, whatever the answer.
void DeleteSelectedFiles(ActionContext& context);

/// The single-file routines. Without a focused row they report the failure
/// message like any other failure.
void RecycleFocusedFile(ActionContext& context);
void DeleteFocusedFile(ActionContext& context);
/// The batch routines; a write-protected file is skipped by the permanent
/// method ("write-protected") and left to the trash by the other.
void RecycleCheckedFiles(ActionContext& context);
void DeleteCheckedFiles(ActionContext& context);

/// The "Undo Last Removal" command.
void UndoLastRemovalCommand(ActionContext& context);

}  // namespace veltrix::actions
