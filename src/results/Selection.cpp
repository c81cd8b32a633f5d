/*
 * Implements Step 3's counts, byte sums and selection commands over a ResultList. Loops yield once
 * per row and read list.size() again at each step. Commands that change check marks use the
 * WithoutNotice setters, then send one change notice for the whole list before UpdateStep3Summary
 * rewrites the status line. ClearResolved keeps a fixed order: lone survivors are resolved first
 * so RemoveResolvedRows takes their whole group, then the remaining groups are recoloured and the
 * summary recomputed.
 */
#include "results/Selection.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "results/GroupColors.h"
#include "results/KeepRules.h"
#include "results/KeepSelection.h"
#include "results/Summary.h"

namespace veltrix::results {
namespace {

void NotifyAllChanged(ResultList& list) {
  if (!list.empty()) list.NotifyChanged(0, list.size() - 1);
}

void SetEveryRowChecked(const Step3Context& context, bool checked) {
  // An empty list returns before the summary refresh, so the status line keeps its text.
  if (context.list.empty()) return;
  for (std::size_t i = 0; i < context.list.size(); ++i) {
    context.list.SetCheckedWithoutNotice(i, checked);
    context.yielder.Yield();
  }
  NotifyAllChanged(context.list);
  UpdateStep3Summary(context);
}

/// Unresolved rows from `first` on while the group stays `group`; yields per row.
std::size_t CountUnresolvedInGroup(const ResultList& list, std::size_t first, int group,
                                   platform::Yielder& yielder) {
  std::size_t count = 0;
  // Counting stops at the first row of another group, so it relies on each group's rows being
  // contiguous.
  for (std::size_t k = first; k < list.size() && list.at(k).group == group; ++k) {
    if (!list.at(k).managed) ++count;
    yielder.Yield();
  }
  return count;
}

/// For each row, whether it is its group's original among similar pictures:
/// the largest unresolved picture (KeepRule::LargestPicture), or the first
/// unresolved row of a group whose sizes are not known.
std::vector<bool> LargestPictureRows(const ResultList& list) {
  std::vector<bool> kept(list.size(), false);
  MarkEveryGroup(list, {KeepRule::LargestPicture, {}}, nullptr,
                 [&](std::size_t first, std::size_t end, const auto& marks) {
                   // When marks are given, there is one per row from first on, and the rows marked
                   // Keep become kept.
                   if (marks) {
                     for (std::size_t i = 0; i < marks->size(); ++i) kept[first + i] = (*marks)[i] == KeepMark::Keep;
                     return;
                   }
                   // Without marks, the first unresolved row is kept; a group whose rows are all
                   // resolved keeps none.
                   for (std::size_t i = first; i < end; ++i) {
                     if (list.at(i).managed) continue;
                     kept[i] = true;
                     break;
                   }
                 });
  return kept;
}

}  // namespace

std::size_t CountSelectedRows(const ResultList& list) {
  // Unlike the loops below, this does not yield, so the count comes from one uninterrupted read.
  return static_cast<std::size_t>(std::count_if(list.rows().begin(), list.rows().end(), IsSelected));
}

std::size_t CountCheckedRows(const ResultList& list, platform::Yielder& yielder) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list.at(i).checked) ++count;
    yielder.Yield();
  }
  return count;
}

paths::ByteCount SumUnresolvedSize(const ResultList& list, platform::Yielder& yielder) {
  paths::ByteCount sum = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    // Resolved rows are left out, so the sum covers only files still on disk as duplicates.
    if (!list.at(i).managed) sum += list.at(i).sizeBytes;
    yielder.Yield();
  }
  return sum;
}

paths::ByteCount SumSelectedSize(const ResultList& list, platform::Yielder& yielder) {
  paths::ByteCount sum = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (IsSelected(list.at(i))) sum += list.at(i).sizeBytes;
    yielder.Yield();
  }
  return sum;
}

void SelectAll(const Step3Context& context) { SetEveryRowChecked(context, true); }

void SelectNone(const Step3Context& context) { SetEveryRowChecked(context, false); }

void SelectAllDuplicates(const Step3Context& context) {
  ResultList& list = context.list;
  if (list.empty()) return;
  // SelectNone unchecks every row and refreshes the summary first, so only the rows this pass
  // checks end up checked.
  SelectNone(context);
  if (list.HoldsSimilarPictures()) {
    // Read whole before anything yields, so the marks belong to their rows.
    const std::vector<bool> kept = LargestPictureRows(list);
    // A row beyond kept's size, added during a yield, has no mark and is checked as a duplicate.
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i >= kept.size() || !kept[i]) list.SetCheckedWithoutNotice(i, true);
      context.yielder.Yield();
    }
  } else {
    std::optional<int> lastOriginalGroup;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const ResultRow& row = list.at(i);
      // Example: group 1 with its first row resolved, then group 2. Row 0 is resolved and gets
      // checked. Row 1 becomes group 1's original. Row 2 becomes group 2's original. Resolved rows
      // are always checked.
      const bool isOriginal = !row.managed && row.group != lastOriginalGroup;
      if (isOriginal) {
        lastOriginalGroup = row.group;
      } else {
        list.SetCheckedWithoutNotice(i, true);
      }
      context.yielder.Yield();
    }
  }
  NotifyAllChanged(list);
  UpdateStep3Summary(context);
}

void MarkLoneSurvivors(ResultList& list, platform::Yielder& yielder) {
  if (list.empty()) return;
  std::optional<int> lastGroup;
  for (std::size_t j = 0; j < list.size(); ++j) {
    const ResultRow& row = list.at(j);
    // While a group's leading rows are resolved, lastGroup still holds the previous group, so the
    // group's first unresolved row still triggers the count; later rows of the group are skipped.
    const bool isFirstUnresolvedOfGroup = row.group != lastGroup && !row.managed;
    if (isFirstUnresolvedOfGroup) {
      const int group = row.group;
      lastGroup = group;
      // The count starts at j, the first unresolved row, so it covers every unresolved row of the
      // group; a result of 1 means j is the only one.
      const bool isLone = CountUnresolvedInGroup(list, j, group, yielder) == 1;
      // The count yields, and the events it runs may shorten the list, so j is checked against the
      // size again before the write.
      if (isLone && j < list.size()) list.SetManaged(j);
    }
    yielder.Yield();
  }
}

void RemoveResolvedRows(ResultList& list, platform::Yielder& yielder) {
  if (list.empty()) return;
  // This loop only yields, once per row; RemoveIf then removes in a single pass without yielding,
  // and the loop after it yields once per removed row.
  for (std::size_t i = 0; i < list.size(); ++i) yielder.Yield();
  const std::size_t removed = list.RemoveIf([](const ResultRow& row) { return row.managed; });
  for (std::size_t i = 0; i < removed; ++i) yielder.Yield();
}

void ClearResolved(const Step3Context& context) {
  MarkLoneSurvivors(context.list, context.yielder);
  RemoveResolvedRows(context.list, context.yielder);
  // Colours are reassigned after the removal, over the rows that remain.
  RecolorGroups(context.list, context.yielder);
  UpdateStep3Summary(context);
}

}  // namespace veltrix::results
