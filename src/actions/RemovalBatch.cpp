/*
 * Builds removal plans from the grid's rows, runs them through ExecutePlan with an observer that
 * yields, moves the progress bar and resolves handled rows, then reports the outcome with an
 * optional Undo. Undo reads the journal, runs UndoRun on one run's steps, and turns the rows of
 * restored files unresolved again. PlanFromRows serves both removal commands and
 * CountFilesLeaving, so the count and the run see the same plan.
 */
#include "actions/RemovalBatch.h"

#include <fmt/format.h>

#include <unordered_map>

#include "actions/ActionContext.h"
#include "actions/ActionDialogs.h"
#include "actions/BatchRun.h"
#include "actions/Journal.h"
#include "paths/PathHelpers.h"
#include "platform/Dialogs.h"
#include "platform/Yielder.h"
#include "results/ResultRow.h"
#include "results/Selection.h"
#include "scan/ScanSettings.h"

namespace veltrix::actions {
namespace {

// Cap on files named one by one in LeftInPlaceMessage.
constexpr std::size_t kNamedFiles = 5;

/// The plan for the rows `removing` picks: each group that holds one of them,
/// with its other unresolved rows as the files that stay.
std::vector<GroupPlan> PlanFromRows(const results::ResultList& list, const std::function<bool(std::size_t)>& removing,
                                    ResolveMethod method) {
  std::vector<GroupPlan> plan;
  // A group is a run of adjacent rows with an equal group value; rows of one group that were not
  // adjacent would be planned as separate groups.
  std::size_t first = 0;
  while (first < list.size()) {
    std::size_t end = first + 1;
    while (end < list.size() && list.at(end).group == list.at(first).group) ++end;
    GroupPlan group;
    bool any = false;
    for (std::size_t row = first; row < end; ++row) {
      const results::ResultRow& r = list.at(row);
      // Resolved rows are left out of the plan entirely, neither staying nor going.
      if (r.managed) continue;
      // A file stays exactly when `removing` rejects its row, so every unresolved unpicked row can
      // be a keeper; the row index lets the observer find the row again.
      PlannedFile file{{r.fullPath, r.record, r.match, r.picture.pixels()}, !removing(row), std::nullopt, {}, row};
      group.match = r.match;
      if (!file.stays) {
        any = true;
        // A move keeps only the file name, so every moved file lands directly in the destination
        // folder.
        if (method == ResolveMethod::Move) file.moveRelative = paths::GetFileNamePart(r.fullPath);
      }
      group.files.push_back(std::move(file));
    }
    // The keeper is the first staying file in grid order; it stays unset when every unresolved row
    // of the group was picked.
    for (std::size_t k = 0; k < group.files.size(); ++k) {
      if (group.files[k].stays) {
        group.keeper = k;
        break;
      }
    }
    // Similar pictures leave only for their group's largest picture, which
    // never goes (see RemovalChecker), whichever rows were checked.
    if (group.match == scan::GroupMatch::SimilarPicture) group.reference = ReferencePicture(group.files);
    // Groups with nothing picked are dropped, so each planned group has at least one file leaving.
    if (any) plan.push_back(std::move(group));
    first = end;
  }
  return plan;
}

/// The window's side of a run: it yields, moves the list bar, asks the one
/// question and marks each handled row.
class WindowObserver final : public ExecutionObserver {
 public:
  // `single` picks the yes/no question about one file over the keep-one-of-each dialog.
  WindowObserver(ActionContext& context, bool single) : context_(context), single_(single) {}

  bool KeepGoing() override {
    context_.yielder.Yield();
    // Never stops the run; the yield only lets the window handle its events.
    return true;
  }
  LastCopyAnswer ConfirmLastCopies(const LastCopyFindings& findings) override {
    if (single_) {
      // An empty path list still yields a question, naming an empty path.
      const std::string path = findings.firstPaths.empty() ? std::string() : findings.firstPaths.front();
      const bool yes = context_.dialogs.AskYesNoDefaultNo(
          fmt::format("{} is the last remaining copy of its contents. Remove it anyway?", paths::DisplayPath(path)));
      // "No" keeps one copy of each rather than cancelling the run.
      return yes ? LastCopyAnswer::RemoveAll : LastCopyAnswer::KeepOneOfEach;
    }
    return context_.actionDialogs.AskKeepOneOfEach(LastCopyQuestion(findings));
  }
  void OnStepBegin(std::size_t, std::size_t, const PlannedFile& file) override {
    if (file.row) context_.surface.SetProgressPosition(static_cast<double>(*file.row));
  }
  void OnStep(const StepResult& result, const PlannedFile& file) override {
    // Skipped or failed steps, files without a row, and indexes past the list's end leave the grid
    // alone.
    if (result.outcome != StepOutcome::Done || !file.row || *file.row >= context_.rows.size()) return;
    // The rows may have changed while the run yielded: only the same file's row.
    if (context_.rows.at(*file.row).fullPath == file.file.path) context_.rows.SetManaged(*file.row);
  }

 private:
  ActionContext& context_;
  bool single_;
};

/// Restored files that are still rows come back unresolved, with their
/// stamp as it is now.
class UndoObserver final : public ExecutionObserver {
 public:
  /// The resolved rows by path, looked up once: a run may restore thousands.
  explicit UndoObserver(ActionContext& context) : context_(context) {
    // Only resolved rows are indexed, since only those can stand for a restored file; one path may
    // map to several rows.
    for (std::size_t row = 0; row < context.rows.size(); ++row) {
      if (context.rows.at(row).managed) resolvedRows_[context.rows.at(row).fullPath].push_back(row);
    }
  }
  bool KeepGoing() override {
    context_.yielder.Yield();
    return true;
  }
  // Any last-copy question during undo is answered Cancel without asking.
  LastCopyAnswer ConfirmLastCopies(const LastCopyFindings&) override { return LastCopyAnswer::Cancel; }
  void OnStepBegin(std::size_t index, std::size_t, const PlannedFile&) override {
    // Progress follows the step index here, since a restored file need not have a row.
    context_.surface.SetProgressPosition(static_cast<double>(index));
  }
  void OnStep(const StepResult& result, const PlannedFile&) override {
    if (result.outcome != StepOutcome::Done) return;
    // `restored` counts every file put back; `inList` counts only rows turned unresolved.
    ++restored;
    const auto rows = resolvedRows_.find(result.path);
    if (rows == resolvedRows_.end()) return;
    for (const std::size_t row : rows->second) {
      if (row >= context_.rows.size()) continue;
      const results::ResultRow& r = context_.rows.at(row);
      // A row that is unresolved again, or now holds another path, is skipped.
      if (!r.managed || r.fullPath != result.path) continue;
      // When the step reports no current stamp, the row keeps the stamp it was scanned with.
      context_.rows.SetUnresolved(row, result.now.value_or(r.record.stamp));
      ++inList;
    }
  }
  std::size_t restored = 0;
  std::size_t inList = 0;

 private:
  ActionContext& context_;
  std::unordered_map<std::string, std::vector<std::size_t>> resolvedRows_;
};

RunSummary Execute(ActionContext& context, std::vector<GroupPlan>& plan, ResolveMethod method, bool single,
                   const std::string& moveTo) {
  ResolveRequest request;
  request.method = method;
  request.moveTo = moveTo;
  ExecuteOptions options;
  options.front = "window";
  WindowObserver observer(context, single);
  return ExecutePlan(plan, request, options, {context.files, context.trash, context.journal}, observer);
}

void RunUndo(ActionContext& context, const std::string& run) {
  const std::optional<JournalContents> journal = context.journal->Read();
  if (!journal) {
    context.dialogs.ShowInformation("The record of removed files could not be read, so nothing can be undone.");
    return;
  }
  RunSummary summary;
  UndoObserver observer(context);
  {
    BatchScreen screen(context.surface, results::Banner::MovingFiles, journal->DoneSteps(run).size());
    summary = UndoRun(*journal, run, {context.files, context.trash, context.journal}, observer, "window");
  }
  std::string text;
  if (observer.restored == 0) {
    text = "Nothing was restored.";
  } else {
    text = observer.restored == 1 ? "1 file was restored." : fmt::format("{} files were restored.", observer.restored);
    // Example: 5 restored with 3 rows found reads "5 files were restored. 2 of them are no longer
    // in the list."
    if (observer.inList < observer.restored) {
      text += observer.inList == 0 ? " They are no longer in the list."
                                   : fmt::format(" {} of them are no longer in the list.",
                                                 observer.restored - observer.inList);
    }
  }
  context.dialogs.ShowInformation(text);
  if (!summary.leftInPlace.empty()) context.dialogs.ShowInformation(LeftInPlaceMessage(summary.leftInPlace));
  // The summary is refreshed whatever was restored.
  RunHook(context.hooks.updateStep3Summary);
}

}  // namespace

std::string LastCopyQuestion(const LastCopyFindings& findings) {
  std::string text = findings.groups == 1
                         ? std::string("In 1 group every copy is selected. Keep one copy of each?")
                         : fmt::format("In {} groups every copy is selected. Keep one copy of each?", findings.groups);
  text += findings.files == 1 ? "\n\nThe last copy:\n" : "\n\nThe last copies:\n";
  for (const std::string& path : findings.firstPaths) text += "\n" + paths::DisplayPath(path);
  // Example: 8 last copies with 5 paths listed end with "and 3 more."
  if (findings.files > findings.firstPaths.size()) {
    text += fmt::format("\n\nand {} more.", findings.files - findings.firstPaths.size());
  }
  return text;
}

std::string LeftInPlaceMessage(const std::vector<StepResult>& left) {
  if (left.empty()) return {};
  std::string text =
      left.size() == 1 ? "1 file was left in place:\n" : fmt::format("{} files were left in place:\n", left.size());
  for (std::size_t k = 0; k < left.size() && k < kNamedFiles; ++k) {
    text += fmt::format("\n{}: {}", paths::DisplayPath(left[k].path), left[k].reason);
  }
  if (left.size() > kNamedFiles) text += fmt::format("\n\nand {} more.", left.size() - kNamedFiles);
  return text;
}

RunSummary RemoveCheckedRows(ActionContext& context, ResolveMethod method, results::Banner banner,
                             std::size_t maximum, const std::string& moveTo) {
  // The screen lives through both planning and run, until this function returns.
  BatchScreen screen(context.surface, banner, maximum);
  std::vector<GroupPlan> plan =
      PlanFromRows(context.rows, [&context](std::size_t row) { return context.rows.at(row).checked; }, method);
  return Execute(context, plan, method, false, moveTo);
}

RunSummary RemoveFocusedRow(ActionContext& context, ResolveMethod method) {
  const std::optional<std::size_t> focused = context.rows.focused();
  // No focused row is reported as one failure with nothing done.
  if (!focused) {
    RunSummary none;
    none.failed = 1;
    return none;
  }
  const std::size_t target = *focused;
  std::vector<GroupPlan> plan = PlanFromRows(context.rows, [target](std::size_t row) { return row == target; }, method);
  // Passing true for `single` turns the last-copy question into the yes/no form about this one
  // file.
  return Execute(context, plan, method, true, {});
}

std::size_t CountFilesLeaving(const results::ResultList& rows, bool focusedOnly) {
  const std::optional<std::size_t> focused = rows.focused();
  if (focusedOnly && !focused) return 0;
  const std::vector<GroupPlan> plan = PlanFromRows(
      rows,
      [&](std::size_t row) { return focusedOnly ? row == *focused : rows.at(row).checked; },
      ResolveMethod::Trash);
  std::size_t leaving = 0;
  for (const GroupPlan& group : plan) {
    for (std::size_t k = 0; k < group.files.size(); ++k) {
      // A similar-picture group's reference is never counted; example: three picked pictures, one
      // being the reference, count as 2.
      if (!group.files[k].stays && group.reference != k) ++leaving;
    }
  }
  return leaving;
}

void ReportRun(ActionContext& context, const RunSummary& summary, std::string_view success, bool undoable) {
  if (summary.done > 0) {
    // Undo is offered only with a journal and a run id; otherwise the plain message is shown.
    const bool offerUndo = undoable && context.journal != nullptr && !summary.run.empty();
    if (offerUndo) {
      // Choosing Undo shows the left-in-place files first, then undoes this run, and returns so
      // that message is not shown twice; declining falls through to it.
      if (context.actionDialogs.ShowInformationOfferingUndo(success)) {
        if (!summary.leftInPlace.empty()) context.dialogs.ShowInformation(LeftInPlaceMessage(summary.leftInPlace));
        RunUndo(context, summary.run);
        return;
      }
    } else {
      context.dialogs.ShowInformation(success);
    }
  }
  // Shown even when nothing was done, so a run where every file stayed still says why.
  if (!summary.leftInPlace.empty()) context.dialogs.ShowInformation(LeftInPlaceMessage(summary.leftInPlace));
}

void UndoLastRemoval(ActionContext& context) {
  const std::optional<JournalContents> journal =
      context.journal != nullptr ? context.journal->Read() : std::nullopt;
  // No journal, an unreadable journal and no undoable run all give the same message.
  const std::optional<std::string> run = journal ? LastUndoableRun(*journal) : std::nullopt;
  if (!run) {
    context.dialogs.ShowInformation("There is no removal to undo.");
    return;
  }
  RunUndo(context, *run);
}

}  // namespace veltrix::actions
