#include "actions/DeleteFiles.h"

#include <optional>

#include "actions/ActionContext.h"
#include "actions/BatchRun.h"
#include "results/Selection.h"
#include "platform/Dialogs.h"
#include "platform/FileOperations.h"
#include "platform/Trash.h"
#include "platform/posix/ScannedFileAccess.h"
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

void DeleteCheckedWith(ActionContext& context,
                       const std::function<bool(const std::string&)>& remove) {
  const std::size_t maximum = results::CountCheckedRows(context.rows, context.yielder);
  const std::size_t deleted =
      RunBatch(context, results::Banner::DeletingFiles, maximum, remove);
  // One text for both methods, the trash included.
  if (deleted > 0) context.dialogs.ShowInformation(kDeleted);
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
                      const std::string& path) {
  if (!files.Exists(path)) return false;
  // Until the rows carry the scan's record, the file as it is now stands in for it.
  const auto record = platform::RecordNow(path);
  if (!record) return false;
  return trash.MoveToTrash(platform::ScannedFile{path, *record});
}

bool DeletePermanently(platform::FileOperations& files, const std::string& path) {
  if (files.IsWriteProtected(path)) return false;
  return files.RemoveFile(path);
}

void RecycleFocusedFile(ActionContext& context) {
  const std::optional<std::size_t> focused = context.rows.focused();
  if (!focused || !SendToRecycleBin(context.files, context.trash, context.rows.at(*focused).fullPath)) {
    context.dialogs.ShowInformation(kDeleteFailed);
    return;
  }
  context.dialogs.ShowInformation(kSentToTrash);
  if (*focused < context.rows.size()) context.rows.SetManaged(*focused);
}

void DeleteFocusedFile(ActionContext& context) {
  const std::optional<std::size_t> focused = context.rows.focused();
  if (!focused || !DeletePermanently(context.files, context.rows.at(*focused).fullPath)) {
    context.dialogs.ShowInformation(kDeleteFailed);
    return;
  }
  context.rows.SetManaged(*focused);
  context.dialogs.ShowInformation(kDeleted);
}

void RecycleCheckedFiles(ActionContext& context) {
  DeleteCheckedWith(context, [&](const std::string& path) {
    return SendToRecycleBin(context.files, context.trash, path);
  });
}

void DeleteCheckedFiles(ActionContext& context) {
  DeleteCheckedWith(context,
                    [&](const std::string& path) { return DeletePermanently(context.files, path); });
}

}  // namespace veltrix::actions
