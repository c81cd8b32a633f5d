/*
 * Reorders whole groups of the result list. The rows are cut into runs of equal group number, each
 * run gets a key, and the runs are sorted and copied back in one reset. Rows inside a run keep
 * their order, while the runs are repainted and the focus is remapped during the copy.
 * OrderForHeaderClick chooses the order that a header click asks for.
 */
#include "results/GroupOrder.h"

#include <algorithm>
#include <vector>

namespace veltrix::results {
namespace {

struct GroupSpan {
  std::size_t first;
  std::size_t last;  // one past the group's last row
  int number;
  paths::ByteCount key;
};

paths::ByteCount KeyOf(const ResultList& list, const GroupSpan& span, GroupOrderKey key) {
  switch (key) {
    case GroupOrderKey::Number: return span.number;
    case GroupOrderKey::FileSize: return list.at(span.first).sizeBytes;
    case GroupOrderKey::SpaceToFree: return SpaceToFree(list, span.first, span.last);
  }
  return 0;
}

}  // namespace

paths::ByteCount SpaceToFree(const ResultList& list, std::size_t first, std::size_t last) {
  paths::ByteCount unresolved = 0;
  for (std::size_t i = first; i < last; ++i) unresolved += list.at(i).managed ? 0 : 1;
  // Fewer than two unresolved rows free nothing; three unresolved 100-byte rows give 100 x (3 - 1)
  // = 200.
  if (unresolved < 2) return 0;
  return list.at(first).sizeBytes * (unresolved - 1);
}

bool OrderGroups(ResultList& list, const GroupOrder& order) {
  std::vector<GroupSpan> spans;
  for (std::size_t i = 0; i < list.size();) {
    std::size_t end = i + 1;
    while (end < list.size() && list.at(end).group == list.at(i).group) ++end;
    spans.push_back({i, end, list.at(i).group, 0});
    i = end;
  }
  for (GroupSpan& span : spans) span.key = KeyOf(list, span, order.key);
  std::vector<GroupSpan> sorted = spans;
  std::stable_sort(sorted.begin(), sorted.end(), [&order](const GroupSpan& a, const GroupSpan& b) {
    if (a.key != b.key) return order.descending ? a.key > b.key : a.key < b.key;
    return a.number < b.number;
  });
  // Spans are compared only by their first row, since the sort moves whole spans and never changes
  // their bounds.
  const bool moved = !std::equal(spans.begin(), spans.end(), sorted.begin(),
                                 [](const GroupSpan& a, const GroupSpan& b) { return a.first == b.first; });
  if (!moved) return false;

  const std::optional<std::size_t> focused = list.focused();
  std::optional<std::size_t> newFocus;
  std::vector<ResultRow> rows;
  rows.reserve(list.size());
  RowColor color = kWhite;
  bool firstGroup = true;
  for (const GroupSpan& span : sorted) {
    // The colour flips at every span after the first, so the first group in the new order is
    // white.
    if (!firstGroup) color = color == kWhite ? kLightBlue : kWhite;
    firstGroup = false;
    for (std::size_t i = span.first; i < span.last; ++i) {
      // Example: if span [2,5) is moved ahead of span [0,2), a focus on row 0 lands on row 3,
      // behind the three rows that now come first.
      if (focused == i) newFocus = rows.size();
      rows.push_back(list.at(i));
      rows.back().background = color;
    }
  }
  list.Reset(std::move(rows));
  list.SetFocused(newFocus);
  return true;
}

std::optional<GroupOrder> OrderForHeaderClick(ResultColumn column, const GroupOrder& current) {
  GroupOrderKey key;
  bool firstDescending;
  switch (column) {
    case ResultColumn::Group: key = GroupOrderKey::Number; firstDescending = false; break;
    case ResultColumn::Size: key = GroupOrderKey::FileSize; firstDescending = true; break;
    default: return std::nullopt;
  }
  // A second click on the same key reverses the direction; coming from another key, SpaceToFree
  // included, the column starts from its first direction.
  if (current.key == key) return GroupOrder{key, !current.descending};
  return GroupOrder{key, firstDescending};
}

}  // namespace veltrix::results
