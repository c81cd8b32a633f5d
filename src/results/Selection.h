#pragma once

// The row states the user works with in Step 3 (checked, resolved, and the
// derived "selected" = checked and unresolved), the selection commands, and
// clearing resolved rows from the list.
//
// The loops yield once per row. The events a yield runs may change the list,
// so every loop reads the row count again at each step; commands that change
// rows should still run under the BusyGuard.

#include <cstddef>

#include "paths/Formatters.h"
#include "results/Step3Context.h"

namespace veltrix::results {

/// Checked and not resolved: the rows a batch command acts on.
inline bool IsSelected(const ResultRow& row) { return row.checked && !row.managed; }

/// Checked unresolved rows. Does not yield.
std::size_t CountSelectedRows(const ResultList& list);
/// Checked rows, resolved or not: the delete batch's progress maximum. Yields
/// after each row.
std::size_t CountCheckedRows(const ResultList& list, platform::Yielder& yielder);
/// Exact byte sums of the unresolved rows / the selected rows; yield per row.
paths::ByteCount SumUnresolvedSize(const ResultList& list, platform::Yielder& yielder);
paths::ByteCount SumSelectedSize(const ResultList& list, platform::Yielder& yielder);

/// "Select All": checks every row, resolved rows too, then refreshes the
/// summary. An empty list is left alone, status line included.
void SelectAll(const Step3Context& context);
/// "Select None": unchecks every row, then refreshes the summary.
void SelectNone(const Step3Context& context);
/// "Select All Duplicates": the first unresolved row of each group (its
/// original) stays unchecked, every other row becomes checked; a group whose
/// rows are all resolved has no original. Among similar pictures the
/// original is the group's largest unresolved picture (the most pixels, then
/// the largest file, then the first path), wherever it lies in the group.
void SelectAllDuplicates(const Step3Context& context);

/// Resolves the only unresolved row of a group, so that clearing removes the
/// whole group: a lone file has no duplicate left.
void MarkLoneSurvivors(ResultList& list, platform::Yielder& yielder);
/// Removes exactly the resolved rows; the others keep their order.
void RemoveResolvedRows(ResultList& list, platform::Yielder& yielder);
/// "Clear Resolved Duplicates from the list": MarkLoneSurvivors,
/// RemoveResolvedRows, RecolorGroups, then the summary. Asks nothing.
void ClearResolved(const Step3Context& context);

}  // namespace veltrix::results
