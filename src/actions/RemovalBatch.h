#pragma once

// The window's removals (trash, delete, move) through the one executor: a
// plan is built from the rows, each file is checked against its group just
// before its act, the question about last copies is asked once, and every
// act is journaled so it can be undone. A file that stays in place, skipped
// or failed, is reported.

#include <cstddef>
#include <string>
#include <vector>

#include "actions/Executor.h"
#include "results/ResultRow.h"
#include "results/Step3Surface.h"

namespace veltrix::actions {

struct ActionContext;

/// "In N groups every copy is selected. Keep one copy of each?", naming the
/// first five of those files.
std::string LastCopyQuestion(const LastCopyFindings& findings);

/// The message naming up to five files left in place with their reasons,
/// and how many more there were; "" when every file was handled.
std::string LeftInPlaceMessage(const std::vector<StepResult>& left);

/// Every checked, unresolved row, in grid order, with `method` (Trash,
/// Delete or Move; a move puts the files into `moveTo`, ending in "/").
/// The grid stands behind `banner` while it runs; the list bar shows the row
/// in hand against `maximum`. A handled row becomes resolved.
RunSummary RemoveCheckedRows(ActionContext& context, ResolveMethod method, results::Banner banner,
                             std::size_t maximum, const std::string& moveTo = {});

/// The same for the focused row alone; every other member of its group may
/// be its keeper, checked or not.
RunSummary RemoveFocusedRow(ActionContext& context, ResolveMethod method);

/// How many files RemoveCheckedRows (or RemoveFocusedRow, with
/// `focusedOnly`) would set out to remove: the selected unresolved rows, less
/// the reference picture of each group of similar pictures, which stays
/// whatever was selected.
std::size_t CountFilesLeaving(const results::ResultList& rows, bool focusedOnly);

/// "Undo Last Removal": takes back the latest run of the journal that can be
/// taken back (this window's or veltrix-cli's). Files still in the grid come
/// back as unresolved rows; a message says what was restored and what stayed.
void UndoLastRemoval(ActionContext& context);

/// Shows `success` when anything was done (with an Undo button when
/// `undoable`), then the files left in place; Undo runs UndoLastRemoval's
/// steps for this very run.
void ReportRun(ActionContext& context, const RunSummary& summary, std::string_view success, bool undoable);

}  // namespace veltrix::actions
