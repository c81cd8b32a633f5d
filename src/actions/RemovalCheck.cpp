/*
 * Decides whether one group member may leave: its own state on disk is checked first, then the
 * other members are searched for a keeper with the same content. Check calls SameContent, which
 * keeps the results of byte comparisons in compared_ across calls, so one checker can check many
 * members of a run without reading the same pair twice.
 */
#include "actions/RemovalCheck.h"

#include "platform/FileOperations.h"
#include "scan/ContentCheck.h"

namespace veltrix::actions {

RemovalChecker::RemovalChecker(platform::FileOperations& files, scan::KeepGoing keepGoing)
    : files_(files), keepGoing_(std::move(keepGoing)) {}

RemovalVerdict RemovalChecker::Check(const std::vector<GroupMember>& group, std::size_t index,
                                     scan::GroupMatch match) {
  const platform::ScannedFile& file = group.at(index).file;
  switch (files_.Check(file)) {
    case platform::FileState::Gone: return {StayReason::NoLongerThere, std::nullopt};
    case platform::FileState::Changed: return {StayReason::ChangedSinceScan, std::nullopt};
    case platform::FileState::Unchanged: break;
  }
  // A candidate is another unresolved member that is a different file on disk and is unchanged
  // right now; its state is read afresh on each call.
  const auto candidate = [&](std::size_t k) {
    const GroupMember& other = group[k];
    if (k == index || other.resolved) return false;
    // Two names of one file are not two copies.
    if (other.file.record.stamp.id == file.record.stamp.id) return false;
    return files_.Check(other.file) == platform::FileState::Unchanged;
  };
  if (match == scan::GroupMatch::SimilarPicture) {
    const GroupMember& self = group[index];
    if (self.reference) return {StayReason::LastCopy, std::nullopt};
    for (std::size_t k = 0; k < group.size(); ++k) {
      if (!group[k].reference) continue;
      // Only the first reference member counts: if it goes too or fails the candidate test, the
      // loop stops and the verdict is LastCopy.
      if (group[k].removing || !candidate(k)) break;
      // Example: a reference of 1000 pixels against a member of 2000 pixels gives
      // KeptPictureSmaller.
      if (group[k].pixels < self.pixels) return {StayReason::KeptPictureSmaller, std::nullopt};
      return {std::nullopt, k};
    }
    return {StayReason::LastCopy, std::nullopt};
  }
  // First the members that stay: one with the same content is the keeper.
  bool anyOther = false;
  for (std::size_t k = 0; k < group.size(); ++k) {
    if (group[k].removing || !candidate(k)) continue;
    anyOther = true;
    if (SameContent(file, group[k].file, match)) return {std::nullopt, k};
  }
  // Then those that go too: a copy among them makes this a last copy.
  for (std::size_t k = 0; k < group.size(); ++k) {
    if (!group[k].removing || !candidate(k)) continue;
    anyOther = true;
    if (SameContent(file, group[k].file, match)) return {StayReason::LastCopy, std::nullopt};
  }
  // With no usable member at all, the verdict is LastCopy.
  return {anyOther ? StayReason::NotDuplicate : StayReason::LastCopy, std::nullopt};
}

bool RemovalChecker::SameContent(const platform::ScannedFile& a, const platform::ScannedFile& b,
                                 scan::GroupMatch match) {
  // Both were just found unchanged: the scan's byte comparison stands.
  if (match == scan::GroupMatch::Bytes) return true;
  // The paths are ordered so that (a, b) and (b, a) share one entry; the NUL keeps "ab" + "c"
  // apart from "a" + "bc".
  std::string key(a.path < b.path ? a.path : b.path);
  key.push_back('\0');
  key.append(a.path < b.path ? b.path : a.path);
  if (const auto known = compared_.find(key); known != compared_.end()) return known->second;
  const std::optional<bool> same = scan::SameContentNow(a, b, keepGoing_);
  // A stopped comparison is not cached, so a later check compares again.
  if (!same) return false;  // stopped: not proven the same
  compared_.emplace(std::move(key), *same);
  return *same;
}

}  // namespace veltrix::actions
