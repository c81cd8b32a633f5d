#pragma once

// The check before a file leaves its place (trash, delete, move): it must be
// unchanged since the scan, and another member of its group with the same
// content must stay. The window and the command line share it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/FileRecord.h"
#include "scan/ContentComparison.h"

namespace veltrix::platform {
class FileOperations;
}

namespace veltrix::actions {

enum class SkipReason {
  ChangedSinceScan,
  NoLongerThere,
  LastCopy,  // no other copy with the same content stays
};

/// "changed since the scan", "no longer there", "the last remaining copy".
std::string_view SkipReasonText(SkipReason reason);

/// One member of a duplicate group as the check sees it.
struct GroupMember {
  platform::ScannedFile file;
  bool removing = false;  // this command removes (or moves) it too
  bool resolved = false;
};

struct RemovalVerdict {
  std::optional<SkipReason> skip;     // none: the file may go
  std::optional<std::size_t> keeper;  // the member that stays, with the same content
};

/// How the groups were matched: at Exact, two unchanged members are equal
/// without reading them again; sampled matches are compared byte for byte.
enum class MatchKind { Exact, Sampled };

class RemovalChecker {
 public:
  /// `keepGoing` is asked between blocks while files are compared (the
  /// window yields there); a stop counts as "not the same".
  RemovalChecker(platform::FileOperations& files, MatchKind match, scan::KeepGoing keepGoing);

  /// Checks member `index` of `group`. The states of the files are asked
  /// afresh each time, so the check can run again just before the act.
  RemovalVerdict Check(const std::vector<GroupMember>& group, std::size_t index);

 private:
  bool SameContent(const platform::ScannedFile& a, const platform::ScannedFile& b);

  platform::FileOperations& files_;
  MatchKind match_;
  scan::KeepGoing keepGoing_;
  /// Byte comparisons already made, by the two paths; valid while both stay
  /// unchanged, which is checked before each use.
  std::unordered_map<std::string, bool> compared_;
};

}  // namespace veltrix::actions
