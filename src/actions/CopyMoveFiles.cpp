/*
 * Copy and move commands share one frame: TransferSelectedFiles checks the selection, brackets the
 * folder dialog and the run with the window's hooks, and passes the chosen folder, with a
 * separator added, to CopyCheckedFiles or MoveCheckedFiles. Copies run through RunBatch with a
 * fresh target name from UniqueTargetPath for each file. Moves go through RemoveCheckedRows, so
 * they get the same checks and report as removals. UniqueTargetPath probes numbered names and
 * trims the stem so each candidate fits NAME_MAX.
 */
#include "actions/CopyMoveFiles.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <functional>

#include "actions/ActionContext.h"
#include "actions/BatchRun.h"
#include "actions/RemovalBatch.h"
#include "results/Selection.h"
#include "paths/PathHelpers.h"
#include "platform/Dialogs.h"
#include "platform/FileOperations.h"
#include "platform/Yielder.h"
#include "results/ResultRow.h"

namespace veltrix::actions {
namespace {

using FileAction = std::function<bool(const platform::ScannedFile& source, const std::string& target)>;

// The texts and banner that differ between the copy and the move command.
struct TransferKind {
  std::string_view nothingSelected;
  std::string_view done;
  results::Banner banner;
};

constexpr TransferKind kCopy{"Please select files to be copied!", "Files successfully copied!",
                             results::Banner::CopyingFiles};
constexpr TransferKind kMove{"Please select files to be moved!", "Files successfully moved!",
                             results::Banner::MovingFiles};

void TransferCheckedFiles(ActionContext& context, const std::string& folder,
                          const TransferKind& kind, const FileAction& transfer) {
  const std::size_t handled =
      RunBatch(context, kind.banner, results::CountSelectedRows(context.rows), [&](const platform::ScannedFile& source) {
        // The first candidate is the folder plus the source's own file name; an empty result means
        // no free name, the copy is not tried and the row stays unresolved.
        const std::string target = UniqueTargetPath(
            context.files, context.yielder, folder + paths::GetFileNamePart(std::string(source.path)));
        return !target.empty() && transfer(source, target);
      });
  // With no file copied, no message is shown at all.
  if (handled > 0) context.dialogs.ShowInformation(kind.done);
}

void TransferSelectedFiles(ActionContext& context, const TransferKind& kind,
                           void (*run)(ActionContext&, const std::string&)) {
  // An empty list ends the command before any hook, so the commands are never disabled.
  if (context.rows.empty()) return;
  if (results::CountSelectedRows(context.rows) == 0) {
    context.dialogs.ShowInformation(kind.nothingSelected);
    return;
  }
  RunHook(context.hooks.disableCommands);
  const std::string chosen = context.dialogs.BrowseForFolder("Select folder");
  // A cancelled dialog returns "" and skips the run, while the enable and summary hooks below
  // still run.
  if (!chosen.empty()) run(context, paths::AddBackslash(chosen));
  RunHook(context.hooks.enableCommands);
  RunHook(context.hooks.updateStep3Summary);
}

}  // namespace

std::string UniqueTargetPath(platform::FileOperations& files, platform::Yielder& yielder,
                             const std::string& target) {
  // A free name is returned as given, without any number.
  if (!files.Exists(target)) return target;
  const std::string folder = paths::GetFolderPart(target);
  const std::string name = paths::GetFileNamePart(target);
  const std::string extension = paths::NameExtension(name);
  // The number goes between base and extension: when the extension is ".gz", "archive.tar.gz" has
  // the base "archive.tar".
  const std::string base = name.substr(0, name.size() - extension.size());
  for (int n = 1; n <= kMaxNumberedNames; ++n) {
    // The number must not push the name over NAME_MAX (the name would read
    // as free and the copy fail): the stem gives way, cut between characters.
    const std::string numbered = fmt::format("({}){}", n, extension);
    // When "(n)" plus the extension alone reaches NAME_MAX, no stem can fit and the search gives
    // up.
    if (numbered.size() >= NAME_MAX) return {};
    // With NAME_MAX 255 and the numbered part "(1).txt" of 7 bytes, at most 248 bytes of the stem
    // are kept.
    std::size_t keep = std::min(base.size(), NAME_MAX - numbered.size());
    while (keep > 0 && keep < base.size() && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80) --keep;
    std::string candidate = folder + base.substr(0, keep) + numbered;
    // A candidate that exists moves on to the next number, after a yield.
    if (!files.Exists(candidate)) return candidate;
    yielder.Yield();
  }
  return {};
}

void CopySelectedFiles(ActionContext& context) {
  TransferSelectedFiles(context, kCopy, &CopyCheckedFiles);
}

void MoveSelectedFiles(ActionContext& context) {
  TransferSelectedFiles(context, kMove, &MoveCheckedFiles);
}

void CopyCheckedFiles(ActionContext& context, const std::string& folder) {
  TransferCheckedFiles(context, folder, kCopy, [&](const platform::ScannedFile& source, const std::string& target) {
    return context.files.CopyFile(source, target);
  });
}

void MoveCheckedFiles(ActionContext& context, const std::string& folder) {
  // A move takes the file from its place, so it is checked like a removal.
  const RunSummary summary = RemoveCheckedRows(context, ResolveMethod::Move, kMove.banner,
                                               results::CountSelectedRows(context.rows), folder);
  ReportRun(context, summary, kMove.done, true);
}

}  // namespace veltrix::actions
