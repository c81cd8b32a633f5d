#include "actions/RemovalCheck.h"

#include "platform/FileOperations.h"
#include "scan/ContentCheck.h"

namespace veltrix::actions {

std::string_view SkipReasonText(SkipReason reason) {
  switch (reason) {
    case SkipReason::ChangedSinceScan: return "changed since the scan";
    case SkipReason::NoLongerThere: return "no longer there";
    case SkipReason::LastCopy: return "the last remaining copy";
  }
  return {};
}

RemovalChecker::RemovalChecker(platform::FileOperations& files, MatchKind match,
                               scan::KeepGoing keepGoing)
    : files_(files), match_(match), keepGoing_(std::move(keepGoing)) {}

RemovalVerdict RemovalChecker::Check(const std::vector<GroupMember>& group, std::size_t index) {
  const platform::ScannedFile& file = group.at(index).file;
  switch (files_.Check(file)) {
    case platform::FileState::Gone: return {SkipReason::NoLongerThere, std::nullopt};
    case platform::FileState::Changed: return {SkipReason::ChangedSinceScan, std::nullopt};
    case platform::FileState::Unchanged: break;
  }
  for (std::size_t k = 0; k < group.size(); ++k) {
    const GroupMember& other = group[k];
    if (k == index || other.removing || other.resolved) continue;
    if (files_.Check(other.file) != platform::FileState::Unchanged) continue;
    if (SameContent(file, other.file)) return {std::nullopt, k};
  }
  return {SkipReason::LastCopy, std::nullopt};
}

bool RemovalChecker::SameContent(const platform::ScannedFile& a, const platform::ScannedFile& b) {
  // Both were just found unchanged: at Exact the scan's byte comparison stands.
  if (match_ == MatchKind::Exact) return true;
  std::string key(a.path);
  key.push_back('\0');
  key.append(b.path);
  if (const auto known = compared_.find(key); known != compared_.end()) return known->second;
  const std::optional<bool> same = scan::SameContentNow(a, b, keepGoing_);
  if (!same) return false;  // stopped: not proven the same
  compared_.emplace(std::move(key), *same);
  return *same;
}

}  // namespace veltrix::actions
