#include "actions/DeleteFiles.h"

#include <optional>

#include "actions/ActionContext.h"
#include "actions/BatchRun.h"
#include "actions/RemovalBatch.h"
#include "results/Selection.h"
#include "platform/Dialogs.h"
#include "platform/FileOperations.h"
#include "platform/Trash.h"
#include "results/ResultRow.h"

namespace veltrix::actions {
namespace {

constexpr std::string_view kNothingSelected = "Please select files to be deleted!";
constexpr std::string_view kSentToTrash = "File successfully sent to recycle bin!";
constexpr std::string_view kDeleted = "File successfully deleted!";
constexpr std::string_view kDeleteFailed =
    "Unable to delete the selected file. Please make sure the file is not write protected!";

void RunChosenMethod(ActionContext& context, platform::DeleteMethod method, bool focusedOnly) {
  using platform::DeleteMethod;
  if (focusedOnly) {
    method == DeleteMethod::Recycle ? RecycleFocusedFile(context) : DeleteFocusedFile(context);
  } else {
    method == DeleteMethod::Recycle ? RecycleCheckedFiles(context) : DeleteCheckedFiles(context);
  }
}

constexpr RemovalKind kTrashing{"trash", results::Banner::DeletingFiles};
constexpr RemovalKind kDeleting{"delete", results::Banner::DeletingFiles};

RemoveAct TrashAct(ActionContext& context) {
  return [&context](const platform::ScannedFile& file) -> std::optional<std::string> {
    std::string trashedAs;
    if (!SendToRecycleBin(context.files, context.trash, file, &trashedAs)) return std::nullopt;
    return trashedAs;
  };
}

RemoveAct DeleteAct(ActionContext& context) {
  return [&context](const platform::ScannedFile& file) -> std::optional<std::string> {
    if (!DeletePermanently(context.files, file)) return std::nullopt;
    return std::string();
  };
}

void DeleteCheckedWith(ActionContext& context, const RemovalKind& kind, const RemoveAct& remove) {
  const std::size_t maximum = results::CountCheckedRows(context.rows, context.yielder);
  const RemovalReport report = RemoveCheckedRows(context, kind, maximum, remove);
  // One text for both methods, the trash included.
  if (report.done > 0) context.dialogs.ShowInformation(kDeleted);
  if (!report.skipped.empty()) context.dialogs.ShowInformation(SkippedFilesMessage(report.skipped));
}

/// The focused row's file through `remove`: the success text, the reason it
/// was left in place, or the failure text.
void RemoveFocusedWith(ActionContext& context, const RemovalKind& kind, const RemoveAct& remove,
                       std::string_view success) {
  std::optional<SkippedFile> skipped;
  if (RemoveFocusedRow(context, kind, remove, skipped)) {
    context.dialogs.ShowInformation(success);
  } else if (skipped) {
    context.dialogs.ShowInformation(SkippedFilesMessage({*skipped}));
  } else {
    context.dialogs.ShowInformation(kDeleteFailed);
  }
}

}  // namespace

void DeleteThisFile(ActionContext& context) {
  if (context.rows.empty()) return;
  if (const auto method = context.dialogs.AskDeleteMethod()) {
    RunChosenMethod(context, *method, true);
  }
  RunHook(context.hooks.updateStep3Summary);
}

void DeleteSelectedFiles(ActionContext& context) {
  if (context.rows.empty()) return;
  if (results::CountSelectedRows(context.rows) == 0) {
    context.dialogs.ShowInformation(kNothingSelected);
    return;
  }
  RunHook(context.hooks.disableCommands);
  if (const auto method = context.dialogs.AskDeleteMethod()) {
    RunChosenMethod(context, *method, false);
  }
  RunHook(context.hooks.enableCommands);
  RunHook(context.hooks.updateStep3Summary);
}

bool SendToRecycleBin(platform::FileOperations& files, platform::Trash& trash,
                      const platform::ScannedFile& file, std::string* trashedAs) {
  if (files.Check(file) != platform::FileState::Unchanged) return false;
  return trash.MoveToTrash(file, trashedAs);
}

bool DeletePermanently(platform::FileOperations& files, const platform::ScannedFile& file) {
  if (files.IsWriteProtected(std::string(file.path))) return false;
  return files.RemoveFile(file);
}

void RecycleFocusedFile(ActionContext& context) {
  RemoveFocusedWith(context, kTrashing, TrashAct(context), kSentToTrash);
}

void DeleteFocusedFile(ActionContext& context) {
  RemoveFocusedWith(context, kDeleting, DeleteAct(context), kDeleted);
}

void RecycleCheckedFiles(ActionContext& context) { DeleteCheckedWith(context, kTrashing, TrashAct(context)); }

void DeleteCheckedFiles(ActionContext& context) { DeleteCheckedWith(context, kDeleting, DeleteAct(context)); }

}  // namespace veltrix::actions
