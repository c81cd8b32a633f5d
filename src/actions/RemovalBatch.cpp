#include "actions/RemovalBatch.h"

#include <fmt/format.h>

#include "actions/ActionContext.h"
#include "actions/ActionLog.h"
#include "actions/BatchRun.h"
#include "platform/Dialogs.h"
#include "platform/Yielder.h"
#include "results/ResultRow.h"
#include "results/Selection.h"
#include "scan/ScanSettings.h"

namespace veltrix::actions {
namespace {

constexpr std::size_t kNamedSkips = 5;

/// The rows of one group, copied out of the list: the list may change while
/// files are compared (the comparison yields).
class GroupSnapshot {
 public:
  /// The group of row `row`; `removing` tells which rows this command removes.
  GroupSnapshot(const results::ResultList& list, std::size_t row,
                const std::function<bool(std::size_t row)>& removing) {
    const int group = list.at(row).group;
    std::size_t first = row;
    while (first > 0 && list.at(first - 1).group == group) --first;
    std::size_t end = row + 1;
    while (end < list.size() && list.at(end).group == group) ++end;
    for (std::size_t k = first; k < end; ++k) {
      const results::ResultRow& member = list.at(k);
      rows_.push_back(k);
      paths_.push_back(member.fullPath);
      records_.push_back(member.record);
      removing_.push_back(removing(k));
      resolved_.push_back(member.managed);
    }
  }

  std::vector<GroupMember> Members() const {
    std::vector<GroupMember> members;
    for (std::size_t k = 0; k < rows_.size(); ++k) {
      members.push_back({{paths_[k], records_[k]}, static_cast<bool>(removing_[k]), static_cast<bool>(resolved_[k])});
    }
    return members;
  }
  std::size_t IndexOf(std::size_t row) const {
    for (std::size_t k = 0; k < rows_.size(); ++k) {
      if (rows_[k] == row) return k;
    }
    return 0;
  }
  const std::string& PathAt(std::size_t index) const { return paths_[index]; }

 private:
  std::vector<std::size_t> rows_;
  std::vector<std::string> paths_;
  std::vector<platform::ScanRecord> records_;
  std::vector<char> removing_;
  std::vector<char> resolved_;
};

MatchKind MatchOf(const results::ResultList& list) {
  return list.matchAccuracy() == scan::kAccuracyExact ? MatchKind::Exact : MatchKind::Sampled;
}

RemovalChecker CheckerFor(ActionContext& context) {
  return RemovalChecker(context.files, MatchOf(context.rows), [&context] {
    context.yielder.Yield();
    return true;
  });
}

/// Checks row `row` against its group as it is now.
RemovalVerdict CheckRow(ActionContext& context, RemovalChecker& checker, std::size_t row,
                        const std::function<bool(std::size_t)>& removing, std::string& keeperPath) {
  const GroupSnapshot group(context.rows, row, removing);
  const RemovalVerdict verdict = checker.Check(group.Members(), group.IndexOf(row));
  keeperPath = verdict.keeper ? group.PathAt(*verdict.keeper) : std::string();
  return verdict;
}

/// Acts on one checked file and records it.
bool ActAndLog(ActionContext& context, const RemovalKind& kind, const RemoveAct& act,
               const platform::ScannedFile& file, const std::string& keeper) {
  const std::optional<std::string> to = act(file);
  if (!to) return false;
  if (context.log != nullptr) context.log->Append({std::string(kind.logAction), std::string(file.path), *to, keeper});
  return true;
}

}  // namespace

std::string LastCopyQuestion(std::size_t count) {
  return fmt::format(
      "{} of the selected files are the last remaining copies of their contents. Remove them anyway?",
      count);
}

std::string SkippedFilesMessage(const std::vector<SkippedFile>& skipped) {
  if (skipped.empty()) return {};
  std::string text = skipped.size() == 1 ? "1 file was left in place:\n"
                                         : fmt::format("{} files were left in place:\n", skipped.size());
  for (std::size_t k = 0; k < skipped.size() && k < kNamedSkips; ++k) {
    text += fmt::format("\n{}: {}", skipped[k].path, SkipReasonText(skipped[k].reason));
  }
  if (skipped.size() > kNamedSkips) text += fmt::format("\n\nand {} more.", skipped.size() - kNamedSkips);
  return text;
}

RemovalReport RemoveCheckedRows(ActionContext& context, const RemovalKind& kind,
                                std::size_t maximum, const RemoveAct& act) {
  RemovalReport report;
  BatchScreen screen(context.surface, kind.banner, maximum);
  RemovalChecker checker = CheckerFor(context);
  const auto removing = [&context](std::size_t row) { return context.rows.at(row).checked; };
  std::string keeper;

  // First every file, so the one question covers them all.
  std::size_t lastCopies = 0;
  for (std::size_t i = 0; i < context.rows.size(); ++i) {
    if (!results::IsSelected(context.rows.at(i))) continue;
    context.surface.SetProgressPosition(static_cast<double>(i));
    if (CheckRow(context, checker, i, removing, keeper).skip == SkipReason::LastCopy) ++lastCopies;
    context.yielder.Yield();
  }
  const bool removeLastCopies =
      lastCopies > 0 && context.dialogs.AskYesNoDefaultNo(LastCopyQuestion(lastCopies));

  for (std::size_t i = 0; i < context.rows.size(); ++i) {
    if (!results::IsSelected(context.rows.at(i))) {
      context.yielder.Yield();
      continue;
    }
    context.surface.SetProgressPosition(static_cast<double>(i));
    const RemovalVerdict verdict = CheckRow(context, checker, i, removing, keeper);
    const results::ResultRow& row = context.rows.at(i);
    const std::string path = row.fullPath;
    const platform::ScanRecord record = row.record;
    if (verdict.skip && !(verdict.skip == SkipReason::LastCopy && removeLastCopies)) {
      report.skipped.push_back({path, *verdict.skip});
    } else if (ActAndLog(context, kind, act, {path, record}, keeper) && i < context.rows.size()) {
      context.rows.SetManaged(i);
      ++report.done;
    }
    context.yielder.Yield();
  }
  return report;
}

bool RemoveFocusedRow(ActionContext& context, const RemovalKind& kind, const RemoveAct& act,
                      std::optional<SkippedFile>& skipped) {
  skipped.reset();
  const std::optional<std::size_t> focused = context.rows.focused();
  if (!focused) return false;
  const std::size_t row = *focused;
  RemovalChecker checker = CheckerFor(context);
  const auto removing = [row](std::size_t k) { return k == row; };
  std::string keeper;
  const RemovalVerdict verdict = CheckRow(context, checker, row, removing, keeper);
  if (row >= context.rows.size()) return false;
  const std::string path = context.rows.at(row).fullPath;
  const platform::ScanRecord record = context.rows.at(row).record;
  if (verdict.skip) {
    const bool allowed = verdict.skip == SkipReason::LastCopy &&
                         context.dialogs.AskYesNoDefaultNo(LastCopyQuestion(1));
    if (!allowed) {
      skipped = SkippedFile{path, *verdict.skip};
      return false;
    }
  }
  if (!ActAndLog(context, kind, act, {path, record}, keeper)) return false;
  if (row < context.rows.size()) context.rows.SetManaged(row);
  return true;
}

}  // namespace veltrix::actions
