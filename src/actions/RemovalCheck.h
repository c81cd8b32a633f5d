#pragma once

// The check before a file leaves its place (trash, delete, move): it must be
// unchanged since the scan, and another member of its group with the same
// content must stay. The window and the command line share it.

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/FileRecord.h"
#include "platform/FsResult.h"
#include "scan/ContentComparison.h"
#include "scan/GroupMatch.h"

namespace veltrix::platform {
class FileOperations;
}

namespace veltrix::actions {

using platform::StayReason;

/// One member of a duplicate group as the check sees it.
struct GroupMember {
  platform::ScannedFile file;
  bool removing = false;  // this command removes (or moves) it too
  bool resolved = false;
  /// Similar pictures: the group's reference picture, the one file the
  /// others may leave for, and its size in pixels (width x height).
  bool reference = false;
  std::int64_t pixels = 0;
};

struct RemovalVerdict {
  std::optional<StayReason> stay;     // none: the file may go
  std::optional<std::size_t> keeper;  // the member that stays, with the same content
};

class RemovalChecker {
 public:
  /// `keepGoing` is asked between blocks while files are compared (the
  /// window yields there); a stop counts as "not the same".
  RemovalChecker(platform::FileOperations& files, scan::KeepGoing keepGoing);

  /// Checks member `index` of `group`. The states of the files are asked
  /// afresh each time, so the check can run again just before the act.
  /// - Gone or changed: NoLongerThere, ChangedSinceScan.
  /// - A member that stays and has the same content: the keeper.
  /// - Otherwise LastCopy when a member that goes too has the same content,
  ///   or when no other member is left at all; NotDuplicate when every other
  ///   member left differs (a sampled match that was no match).
  /// - Similar pictures: the reference is the keeper while it stays,
  ///   unchanged, with at least as many pixels; KeptPictureSmaller when it
  ///   has fewer; LastCopy when it goes too, is gone or changed (and for
  ///   the reference itself).
  /// Another name of the same file (device and inode) is never its keeper.
  /// `match` is how the group was matched: two unchanged members of a group
  /// compared byte for byte in this scan are equal without reading them
  /// again; any other match (sampled, digests kept from an earlier scan, a
  /// list read back) is compared byte for byte.
  RemovalVerdict Check(const std::vector<GroupMember>& group, std::size_t index, scan::GroupMatch match);

 private:
  bool SameContent(const platform::ScannedFile& a, const platform::ScannedFile& b, scan::GroupMatch match);

  platform::FileOperations& files_;
  scan::KeepGoing keepGoing_;
  /// Byte comparisons already made, by the two paths; valid while both stay
  /// unchanged, which is checked before each use.
  std::unordered_map<std::string, bool> compared_;
};

}  // namespace veltrix::actions
