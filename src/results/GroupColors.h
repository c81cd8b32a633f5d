#pragma once

// The two background colours that tell neighbouring groups apart.

#include "platform/Yielder.h"
#include "results/ResultRow.h"

namespace veltrix::results {

/// Light blue for an odd group number, white otherwise. A freshly built list,
/// whose groups are numbered from 0 in order, alternates white, light blue, ...
RowColor GroupColor(int group);

/// Repaints the rows by alternation from the top, the first group white,
/// whatever numbers the groups carry; used after rows were removed, when the
/// numbers no longer alternate. Yields once per row.
void RecolorGroups(ResultList& list, platform::Yielder& yielder);

}  // namespace veltrix::results
