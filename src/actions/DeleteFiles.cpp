/*
 * Drives the delete commands along one of two paths: among similar pictures, a yes/no question
 * with No as the default and then the trash; otherwise the delete-method dialog and then the
 * chosen routine. The single-file routines go through RemoveFocusedRow and show the success text,
 * the reason the file stayed, or the failure text. The batch routines go through RemoveCheckedRows
 * and ReportRun. The three commands refresh the summary once past their early checks, and
 * DeleteSelectedFiles and UndoLastRemovalCommand bracket their work with the disable and enable
 * hooks.
 */
#include "actions/DeleteFiles.h"

#include <fmt/format.h>

#include "actions/ActionContext.h"
#include "actions/ActionDialogs.h"
#include "actions/RemovalBatch.h"
#include "platform/Dialogs.h"
#include "results/ResultRow.h"
#include "results/Selection.h"

namespace veltrix::actions {
namespace {

constexpr std::string_view kNothingSelected = "Please select files to be deleted!";
constexpr std::string_view kSentToTrash = "File successfully sent to trash!";
constexpr std::string_view kDeleted = "File successfully deleted!";
constexpr std::string_view kDeleteFailed =
    "Unable to delete the selected file. Please make sure the file is not write protected!";

/// Similar pictures are asked about once (No is the default) and go to the
/// trash only, so Undo can bring them back. When nothing would go (only kept
/// pictures are chosen) there is nothing to ask: the run says why they stay.
void TrashSimilarPictures(ActionContext& context, bool focusedOnly) {
  // leaving counts the files that would really go; at 0 no question is asked and the recycle
  // routine still runs, so its report says why the files stay.
  const std::size_t leaving = CountFilesLeaving(context.rows, focusedOnly);
  if (leaving > 0 && !context.dialogs.AskYesNoDefaultNo(SimilarPicturesQuestion(leaving))) return;
  // The delete-method dialog is never shown here, so similar pictures only reach the trash
  // routines.
  focusedOnly ? RecycleFocusedFile(context) : RecycleCheckedFiles(context);
}

void RunChosenMethod(ActionContext& context, DeleteMethod method, bool focusedOnly) {
  if (focusedOnly) {
    method == DeleteMethod::Recycle ? RecycleFocusedFile(context) : DeleteFocusedFile(context);
  } else {
    method == DeleteMethod::Recycle ? RecycleCheckedFiles(context) : DeleteCheckedFiles(context);
  }
}

void DeleteCheckedWith(ActionContext& context, ResolveMethod method) {
  // The count is given the yielder, so counting a long list can yield.
  const std::size_t maximum = results::CountCheckedRows(context.rows, context.yielder);
  const RunSummary summary = RemoveCheckedRows(context, method, results::Banner::DeletingFiles, maximum);
  // One text for both methods, the trash included.
  ReportRun(context, summary, kDeleted, method == ResolveMethod::Trash);
}

/// The focused row's file: the success text, the reason it was left in
/// place, or the failure text.
void RemoveFocusedWith(ActionContext& context, ResolveMethod method, std::string_view success) {
  // The focused row's outcome is a summary of at most one step.
  const RunSummary summary = RemoveFocusedRow(context, method);
  // Checked in order: done gives the success text, skipped the left-in-place reason, and any other
  // outcome the failure text unless it was cancelled, which shows nothing. So done 0 and skipped 1
  // shows the reason, not the failure text.
  if (summary.done > 0) {
    ReportRun(context, summary, success, method == ResolveMethod::Trash);
  } else if (summary.skipped > 0) {
    context.dialogs.ShowInformation(LeftInPlaceMessage(summary.leftInPlace));
  } else if (!summary.cancelled) {
    context.dialogs.ShowInformation(kDeleteFailed);
  }
}

}  // namespace

std::string SimilarPicturesQuestion(std::size_t files) {
  // files 1 gives "1 file" and files 3 gives "3 files".
  return fmt::format("These pictures are similar, not identical. {} will be moved to the trash although their "
                     "contents differ. Continue?",
                     files == 1 ? std::string("1 file") : fmt::format("{} files", files));
}

void DeleteThisFile(ActionContext& context) {
  // On an empty list nothing happens, not even the summary refresh.
  if (context.rows.empty()) return;
  if (context.rows.HoldsSimilarPictures()) {
    TrashSimilarPictures(context, true);
  } else if (const auto method = context.actionDialogs.AskDeleteMethod()) {
    RunChosenMethod(context, *method, true);
  }
  RunHook(context.hooks.updateStep3Summary);
}

void DeleteSelectedFiles(ActionContext& context) {
  if (context.rows.empty()) return;
  // The nothing-selected message comes before the commands are disabled, so they stay enabled.
  if (results::CountSelectedRows(context.rows) == 0) {
    context.dialogs.ShowInformation(kNothingSelected);
    return;
  }
  // Commands are disabled before the question or the dialog opens and enabled again whatever the
  // answer.
  RunHook(context.hooks.disableCommands);
  if (context.rows.HoldsSimilarPictures()) {
    TrashSimilarPictures(context, false);
  } else if (const auto method = context.actionDialogs.AskDeleteMethod()) {
    RunChosenMethod(context, *method, false);
  }
  RunHook(context.hooks.enableCommands);
  RunHook(context.hooks.updateStep3Summary);
}

void RecycleFocusedFile(ActionContext& context) { RemoveFocusedWith(context, ResolveMethod::Trash, kSentToTrash); }

void DeleteFocusedFile(ActionContext& context) { RemoveFocusedWith(context, ResolveMethod::Delete, kDeleted); }

void RecycleCheckedFiles(ActionContext& context) { DeleteCheckedWith(context, ResolveMethod::Trash); }

void DeleteCheckedFiles(ActionContext& context) { DeleteCheckedWith(context, ResolveMethod::Delete); }

void UndoLastRemovalCommand(ActionContext& context) {
  // The undo is bracketed like a batch, so no other command can start while it runs.
  RunHook(context.hooks.disableCommands);
  UndoLastRemoval(context);
  RunHook(context.hooks.enableCommands);
  RunHook(context.hooks.updateStep3Summary);
}

}  // namespace veltrix::actions
