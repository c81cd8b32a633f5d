#pragma once

// "Delete this file" and "Delete Selected Files": the confirmation dialog
// offers the trash or permanent deletion; a deleted file's row becomes
// resolved and stays in the list. Similar pictures differ in content: they
// only go to the trash, after a question whose default is No, in place of
// the dialog. "Undo Last Removal" takes a run back.

#include <cstddef>
#include <string>

namespace veltrix::actions {

/// The question asked before similar pictures go to the trash.
std::string SimilarPicturesQuestion(std::size_t files);

struct ActionContext;

/// The "Delete this file" command: the focused row's file, checked or not.
/// Refreshes the summary after the dialog, whatever the answer.
/// Among similar pictures: the question, then the trash.
void DeleteThisFile(ActionContext& context);

/// The "Delete Selected Files" command: every checked, unresolved row. Runs
/// DisableCommands before the dialog, EnableCommands and the summary refresh
/// after it, whatever the answer. Among similar pictures: the question, once
/// for the batch, then the trash.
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
