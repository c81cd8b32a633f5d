/*
 * Counts result rows for the batch commands, one pass over the rows per count; the checked-rows
 * pass yields after each row so the interface keeps up on a long list.
 */
#include "actions/RowCounts.h"

#include "platform/Yielder.h"
#include "results/ResultRow.h"

namespace veltrix::actions {

std::size_t CountSelectedRows(const results::ResultList& rows) {
  std::size_t count = 0;
  for (const results::ResultRow& row : rows.rows()) {
    if (row.checked && !row.managed) ++count;
  }
  return count;
}

std::size_t CountCheckedRows(const results::ResultList& rows, platform::Yielder& yielder) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows.at(i).checked) ++count;
    yielder.Yield();
  }
  return count;
}

}  // namespace veltrix::actions
