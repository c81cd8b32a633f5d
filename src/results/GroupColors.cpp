#include "results/GroupColors.h"

#include <optional>

namespace veltrix::results {

RowColor GroupColor(int group) { return group % 2 == 1 ? kLightBlue : kWhite; }

void RecolorGroups(ResultList& list, platform::Yielder& yielder) {
  if (list.empty()) return;
  RowColor current = kLightBlue;
  std::optional<int> lastGroup;
  // Bounds are read again after every yield: the events it runs may change the list.
  for (std::size_t i = 0; i < list.size(); ++i) {
    const int group = list.at(i).group;
    if (group != lastGroup) {
      lastGroup = group;
      current = current == kLightBlue ? kWhite : kLightBlue;
    }
    list.SetBackgroundWithoutNotice(i, current);
    yielder.Yield();
  }
  if (!list.empty()) list.NotifyChanged(0, list.size() - 1);
}

}  // namespace veltrix::results
