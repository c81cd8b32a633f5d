#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Yielder.h"
#include "results/ResultRow.h"
#include "results/Step3Context.h"
#include "support/RecordingStep3Surface.h"
#include "scan/ScanTables.h"

namespace veltrix::results::testing {

/// Remembers every status text, in order.
class StatusLogSurface : public RecordingStep3Surface {
 public:
  void SetStatusText(std::string_view text) override {
    RecordingStep3Surface::SetStatusText(text);
    texts.emplace_back(text);
  }
  std::vector<std::string> texts;
};

/// Runs an action at every yield and counts them.
class ActionYielder final : public platform::Yielder {
 public:
  void Yield() override {
    ++count;
    if (action) action(count);
  }
  long count = 0;
  std::function<void(long)> action;
};

struct TableEntry {
  std::string path;
  paths::ByteCount size;
  int group;
};

inline scan::DuplicateTable MakeTable(const std::vector<TableEntry>& entries) {
  scan::DuplicateTable table(900002);
  for (const TableEntry& e : entries) table.Add({e.path, e.size, e.group, {}});
  return table;
}

/// A row as the build would make it, with the given states.
inline ResultRow MakeRow(std::string fullPath, int group, paths::ByteCount size, bool managed,
                         bool checked) {
  ResultRow row;
  row.fullPath = std::move(fullPath);
  const auto slash = row.fullPath.rfind('/');
  row.folder = row.fullPath.substr(0, slash + 1);
  row.fileName = row.fullPath.substr(slash + 1);
  row.group = group;
  row.sizeBytes = size;
  row.managed = managed;
  row.checked = checked;
  return row;
}

/// A list, a surface and a yielder wired into a context.
struct Step3Fixture {
  ResultList list;
  StatusLogSurface surface;
  ActionYielder yielder;
  Step3Context context{list, surface, yielder, SummaryInputs{"42", '.'}};
};

}  // namespace veltrix::results::testing
