#include "results/RowRecheck.h"

#include "platform/Yielder.h"
#include "results/Selection.h"

namespace veltrix::results {

std::size_t RecheckRows(ResultList& list, const FileCheck& checkFile, platform::Yielder& yielder) {
  if (!checkFile) return 0;
  std::size_t resolvedBefore = 0;
  for (const ResultRow& row : list.rows()) resolvedBefore += row.managed ? 1 : 0;
  // A yield may let rows go away: the count is read again at every step.
  for (std::size_t i = 0; i < list.size(); ++i) {
    const ResultRow& row = list.at(i);
    if (!row.managed && row.record.known() &&
        checkFile(row.Scanned()) != platform::FileState::Unchanged) {
      list.SetManaged(i);
    }
    yielder.Yield();
  }
  MarkLoneSurvivors(list, yielder);
  std::size_t resolvedAfter = 0;
  for (const ResultRow& row : list.rows()) resolvedAfter += row.managed ? 1 : 0;
  return resolvedAfter - resolvedBefore;
}

}  // namespace veltrix::results
