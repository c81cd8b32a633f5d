/*
 * Applies a keep-rule across the whole result list. MarkEveryGroup cuts the list into runs of
 * equal group number, builds each run's KeepCandidates and passes MarkGroup's marks to a callback.
 * SelectDuplicatesKeeping first collects those marks into a check flag per row, then writes the
 * flags with one yield per row and a single change notice.
 */
#include "results/KeepSelection.h"

#include <vector>

#include "platform/NamedPaths.h"
#include "results/Summary.h"

namespace veltrix::results {

std::optional<std::int64_t> RecordedModificationTimes::ModifiedNs(const ResultRow& row) {
  // A recorded stamp is preferred, so only rows without a record cost a file-system look.
  if (row.record.known()) return row.record.stamp.mtimeNs;
  const platform::FsResult<platform::NamedEntry> entry = platform::LookAtNamed(row.fullPath, platform::FinalLink::Keep);
  if (!entry) return std::nullopt;
  return entry->stamp.mtimeNs;
}

void MarkEveryGroup(const ResultList& list, const KeepRequest& request, ModificationTimes* times,
                    const std::function<void(std::size_t first, std::size_t end,
                                             const std::optional<std::vector<KeepMark>>& marks)>& visit) {
  // Without a time source, Newest and Oldest see no times and so find no choice in any group.
  const bool needsTimes = times != nullptr && (request.rule == KeepRule::Newest || request.rule == KeepRule::Oldest);
  std::vector<KeepCandidate> group;
  std::size_t first = 0;
  while (first < list.size()) {
    std::size_t end = first;
    group.clear();
    while (end < list.size() && list.at(end).group == list.at(first).group) {
      const ResultRow& row = list.at(end);
      std::optional<std::int64_t> modified;
      if (needsTimes && !row.managed) modified = times->ModifiedNs(row);
      // The candidate views the row's path in place, so the list must not change until visit
      // returns.
      group.push_back({row.fullPath, row.managed, modified, row.picture.pixels(),
                       static_cast<std::int64_t>(row.sizeBytes)});
      ++end;
    }
    visit(first, end, MarkGroup(group, request));
    first = end;
  }
}

void SelectDuplicatesKeeping(const Step3Context& context, const KeepRequest& request,
                             ModificationTimes& times) {
  ResultList& list = context.list;
  if (list.empty()) return;
  // Every flag starts false, so groups without a choice and resolved rows end up unchecked.
  std::vector<bool> checked(list.size(), false);
  MarkEveryGroup(list, request, &times, [&](std::size_t first, std::size_t, const auto& marks) {
    if (!marks) return;
    for (std::size_t i = 0; i < marks->size(); ++i) checked[first + i] = (*marks)[i] == KeepMark::Check;
  });
  // The list is read whole before anything yields, so the marks belong to
  // the rows they were made for.
  for (std::size_t i = 0; i < list.size() && i < checked.size(); ++i) {
    list.SetCheckedWithoutNotice(i, checked[i]);
    context.yielder.Yield();
  }
  list.NotifyChanged(0, list.size() - 1);
  UpdateStep3Summary(context);
}

}  // namespace veltrix::results
