/*
 * Builds a text list of every result row and puts it on the clipboard or into a file the user
 * picks, showing progress and the outcome on the status line and in a message box. ExportCommand
 * wraps ExportDuplicateList: it may first run the clearResolved hook, then keeps commands disabled
 * while the list is built and delivered. Both outcomes, and a cancelled save dialog, end by
 * running the updateStep3Summary hook; an empty row list returns before anything is shown.
 */
#include "actions/ExportList.h"

#include <fmt/format.h>

#include "actions/ActionContext.h"
#include "platform/Clipboard.h"
#include "platform/Dialogs.h"
#include "platform/FileOperations.h"
#include "platform/Yielder.h"
#include "results/DuplicateListFormats.h"
#include "results/ResultRow.h"
#include "results/Step3Surface.h"

namespace veltrix::actions {
namespace {

constexpr std::string_view kClearQuestion = "Clear Resolved Duplicates from the list before proceed?";
constexpr std::string_view kCreating = "Creating list. Please wait...";
constexpr std::string_view kCopied = "Duplicate files list copied to clipboard succesfully!";
constexpr std::string_view kSavedTo = "Duplicate files list saved succesfully to: ";
constexpr std::string_view kFailed =
    "An unexpected error has accured! Please make sure the disk is not full or write protected.";
constexpr std::string_view kSaveTitle = "Export Duplicate List";
constexpr std::string_view kSaveFilter = "Text File *.txt (*.txt)";

void ReportFailure(ActionContext& context) {
  context.surface.SetStatusText(kFailed);
  context.dialogs.ShowInformation(kFailed);
  RunHook(context.hooks.updateStep3Summary);
}

}  // namespace

// Rounds half to even on whole-number parts. For example, done 1 of 8 gives 12 with remainder 4;
// twice that equals 8 and 12 is even, so 12.5 shows as 12. Done 3 of 8 gives 37.5, and 37 is odd,
// so it becomes 38. A total of 0 gives 0 and never divides.
int ExportPercent(std::size_t done, std::size_t total) {
  if (total == 0) return 0;
  const std::size_t scaled = 100 * done;
  std::size_t percent = scaled / total;
  const std::size_t twiceRemainder = 2 * (scaled % total);
  if (twiceRemainder > total || (twiceRemainder == total && percent % 2 == 1)) ++percent;
  return static_cast<int>(percent);
}

// The clear question comes before commands are disabled, so the clearResolved hook runs while the
// window is still fully usable.
void ExportCommand(ActionContext& context, ExportMode mode, bool crashProtection) {
  if (context.dialogs.AskYesNo(kClearQuestion)) RunHook(context.hooks.clearResolved);
  RunHook(context.hooks.disableCommands);
  ExportDuplicateList(context, mode, crashProtection);
  RunHook(context.hooks.enableCommands);
}

void ExportDuplicateList(ActionContext& context, ExportMode mode, bool crashProtection) {
  if (context.rows.empty()) return;
  context.surface.SetStatusText(kCreating);

  results::DuplicateListTextWriter writer(kWindowsLineEnd);
  // Progress is measured against the row count at the start, so the first status line reads 0% and
  // the last row shows just under 100%.
  const std::size_t count = context.rows.size();
  for (std::size_t i = 0; i < count && i < context.rows.size(); ++i) {
    context.surface.SetStatusText(fmt::format("Creating list - {}%", ExportPercent(i, count)));
    if (crashProtection) context.yielder.Yield();
    // A yield lets the window run and may shrink the rows, so the index is checked again before
    // reading the row.
    if (i >= context.rows.size()) break;
    writer.Append(context.rows.at(i));
    if (crashProtection) context.yielder.Yield();
  }

  if (mode == ExportMode::Clipboard) {
    if (!context.clipboard.SetText(writer.text())) return ReportFailure(context);
    context.surface.SetStatusText(kCopied);
    context.dialogs.ShowMessage(kCopied);
  } else {
    const std::string path = context.dialogs.AskSaveFileName(kSaveTitle, kSaveFilter);
    // An empty path is taken as a cancelled dialog: the summary is refreshed and no status or
    // failure is shown.
    if (path.empty()) {
      RunHook(context.hooks.updateStep3Summary);
      return;
    }
    if (!context.files.WriteFileReplacing(path, writer.text() + std::string(kWindowsLineEnd))) {
      return ReportFailure(context);
    }
    const std::string saved = std::string(kSavedTo) + path;
    context.surface.SetStatusText(saved);
    context.dialogs.ShowMessage(saved);
  }
  context.surface.SetStatusText("Creating list - 100%");
  RunHook(context.hooks.updateStep3Summary);
}

}  // namespace veltrix::actions
