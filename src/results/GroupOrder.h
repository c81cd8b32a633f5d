#pragma once

// The order of whole groups in the Step 3 list. The rows of a group stay
// together and keep their order, since a group's first unresolved row is its
// original: only the groups move.

#include <cstddef>
#include <optional>
#include <string_view>

#include "paths/Formatters.h"
#include "results/ResultRow.h"

namespace veltrix::results {

enum class GroupOrderKey {
  /// By group number: the order a build gives.
  Number,
  /// By the size of the group's files.
  FileSize,
  /// By the space freed when every unresolved row but one goes.
  SpaceToFree,
};

struct GroupOrder {
  GroupOrderKey key = GroupOrderKey::Number;
  bool descending = false;
  bool operator==(const GroupOrder&) const = default;
};

/// "Largest Groups First": the groups with the most space to free on top.
inline constexpr GroupOrder kLargestGroupsFirst{GroupOrderKey::SpaceToFree, true};

/// The file size times the number of unresolved rows less one (0 for a
/// group with at most one unresolved row), over rows [first, last).
paths::ByteCount SpaceToFree(const ResultList& list, std::size_t first, std::size_t last);

/// Puts the groups in `order`; groups with equal keys keep their group
/// number order. The groups are painted again by alternation from white, as
/// after clearing. The focused row follows its file. Returns false (and
/// changes nothing) when the groups are in that order already.
bool OrderGroups(ResultList& list, const GroupOrder& order);

/// The order a click on a column's header gives after `current`: Group sorts
/// by number (first ascending), Size by file size (first largest first); a
/// second click on the same column turns the order round. Other columns give
/// none.
std::optional<GroupOrder> OrderForHeaderClick(ResultColumn column, const GroupOrder& current);

}  // namespace veltrix::results
