/*
 * Gives the digest side of a comparison: filling one set of digests from another, the settled-time
 * test, and the level-by-level split of a size set. SettleByDigests keeps a list of classes that
 * starts with every member together. Each level replaces that list with the sub-classes of two or
 * more members sharing a digest, so a member drops out as soon as it differs from all the others.
 */
#include "scan/ContentDigests.h"

#include <algorithm>
#include <map>

namespace veltrix::scan {

void ContentDigests::Merge(const ContentDigests& other) {
  if (!head) head = other.head;
  if (!tail) tail = other.tail;
  if (!whole) whole = other.whole;
}

// The comparison is strict, and both times must clear the margin. Example: an mtime of 10 s and a
// read starting at 11 s fail, because 10 is not below 11 − 2 = 9.
bool SettledBeforeRead(const platform::FileStamp& stamp, std::int64_t readStartNs, std::int64_t marginNs) {
  return std::max(stamp.mtimeNs, stamp.ctimeNs) < readStartNs - marginNs;
}

namespace {

// Returns a reference so that SettleByDigests can store a digest it computed straight back into
// the member.
std::optional<Digest128>& At(ContentDigests& digests, DigestLevel level) {
  switch (level) {
    case DigestLevel::Head: return digests.head;
    case DigestLevel::Tail: return digests.tail;
    case DigestLevel::Whole: break;
  }
  return digests.whole;
}

using Classes = std::vector<std::vector<std::size_t>>;

}  // namespace

DigestVerdict SettleByDigests(std::vector<DigestMember>& members, const ComputeDigest& compute) {
  DigestVerdict verdict;
  Classes classes(1);
  for (std::size_t i = 0; i < members.size(); ++i) classes[0].push_back(i);
  for (const DigestLevel level : {DigestLevel::Head, DigestLevel::Tail, DigestLevel::Whole}) {
    Classes next;
    for (std::vector<std::size_t>& members_of : classes) {
      if (members_of.size() < 2) continue;
      // This is checked before any read. Otherwise a cached member lacking this level would sit
      // alone outside the split and drop out, although it may equal the others.
      const bool cachedLacks = std::any_of(members_of.begin(), members_of.end(), [&](std::size_t m) {
        return members[m].cached && !At(members[m].digests, level);
      });
      if (cachedLacks) {
        if (level == DigestLevel::Whole) {
          verdict.unsettled.push_back(std::move(members_of));
        } else {
          next.push_back(std::move(members_of));  // this level can't tell them apart
        }
        continue;
      }
      std::map<Digest128, std::vector<std::size_t>> split;
      for (std::size_t m : members_of) {
        std::optional<Digest128>& digest = At(members[m].digests, level);
        // The digest is written into the member, so the caller can later record what this call
        // learned.
        if (!digest && !members[m].cached) digest = compute(m, level);
        if (digest) split[*digest].push_back(m);  // unreadable: matches nothing
      }
      for (auto& [digest, same] : split) {
        if (same.size() >= 2) next.push_back(std::move(same));
      }
    }
    classes = std::move(next);
  }
  for (std::vector<std::size_t>& same : classes) {
    const bool anyCached =
        std::any_of(same.begin(), same.end(), [&](std::size_t m) { return members[m].cached; });
    (anyCached ? verdict.groups : verdict.unsettled).push_back(std::move(same));
  }
  // The std::map split orders classes by digest rather than by member, which is why both lists are
  // sorted again here.
  const auto byFirst = [](const auto& a, const auto& b) { return a.front() < b.front(); };
  for (Classes* list : {&verdict.groups, &verdict.unsettled}) {
    for (auto& members_of : *list) std::sort(members_of.begin(), members_of.end());
    std::sort(list->begin(), list->end(), byFirst);
  }
  return verdict;
}

}  // namespace veltrix::scan
