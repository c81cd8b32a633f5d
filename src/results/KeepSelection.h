#pragma once

// "Select Duplicates Keeping": a keep-rule applied to every group of the
// Step 3 list.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>
#include <string>

#include "results/KeepRules.h"
#include "results/Step3Context.h"

namespace veltrix::results {

/// Where the keep-rules get a row's modification time from.
class ModificationTimes {
 public:
  virtual ~ModificationTimes() = default;
  /// Nanoseconds since the epoch, or none when it cannot be known.
  virtual std::optional<std::int64_t> ModifiedNs(const ResultRow& row) = 0;
};

/// The modification time the scan recorded; for a row without a record, the
/// file system's (lstat of the full path, so a link is judged by itself).
class RecordedModificationTimes final : public ModificationTimes {
 public:
  std::optional<std::int64_t> ModifiedNs(const ResultRow& row) override;
};

/// The marks of `request`'s rule for each group of `list`, in list order:
/// `visit` gets the group's rows [first, end) and their marks, or nothing when
/// the rule has no choice there. `times` is asked only when the rule needs it
/// (Newest, Oldest) and only for unresolved rows.
void MarkEveryGroup(const ResultList& list, const KeepRequest& request, ModificationTimes* times,
                    const std::function<void(std::size_t first, std::size_t end,
                                             const std::optional<std::vector<KeepMark>>& marks)>& visit);

/// Unchecks every row, then in each group checks the unresolved rows the rule
/// does not keep. A group for which the rule has no choice stays unchecked.
/// Resolved rows stay unchecked. Refreshes the summary; an empty list is left
/// alone. Yields once per row.
void SelectDuplicatesKeeping(const Step3Context& context, const KeepRequest& request,
                             ModificationTimes& times);

}  // namespace veltrix::results
