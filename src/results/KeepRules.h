#pragma once

// Which copy of a duplicate group stays: the keep-rules behind "Select
// Duplicates Keeping" in the window and `--keep` / `--keep-in` on the command
// line. Pure functions over a small view of each row of one group.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veltrix::results {

enum class KeepRule {
  First,         // the first unresolved row in list order
  Newest,        // the latest modification time
  Oldest,        // the earliest modification time
  ShortestPath,  // the fewest characters in the full path
  LongestPath,   // the most characters in the full path
  InFolders,     // every file under one of the named folders
  /// Similar pictures: the most pixels, then the largest file, then the
  /// first path in byte order (the group's reference picture).
  LargestPicture,
};

/// One row of a group as the rules see it.
struct KeepCandidate {
  std::string_view fullPath;
  bool resolved = false;
  /// Nanoseconds since the epoch; none when the file could not be looked at
  /// (such a row is never the one kept by Newest or Oldest).
  std::optional<std::int64_t> modifiedNs;
  /// Similar pictures: width x height as shown; 0 when not known (such a row
  /// is never the one kept by LargestPicture).
  std::int64_t pixels = 0;
  std::int64_t sizeBytes = 0;
};

struct KeepRequest {
  KeepRule rule = KeepRule::First;
  /// For InFolders: the folders whose files stay.
  std::vector<std::string> folders;
};

/// What a rule does with one row.
enum class KeepMark {
  Keep,   // stays unchecked
  Check,  // checked for the batch commands
  Leave,  // resolved: the rules neither keep nor check it
};

/// The marks of one group, one per candidate in order. Ties fall to the
/// first candidate in list order. Nothing when the rule has no choice for
/// this group (no file under the folders; no modification time known): the
/// window leaves such a group unchecked, the command line falls back to its
/// `--keep` rule. A group without unresolved rows gets Leave everywhere.
std::optional<std::vector<KeepMark>> MarkGroup(std::span<const KeepCandidate> group,
                                               const KeepRequest& request);

/// True when `path` lies inside `folder`, compared by whole path components:
/// "/a/b/x" is under "/a/b" and "/a/b/", "/a/bc/x" is not. A trailing "/" on
/// `folder` does not matter; "/" holds every absolute path.
bool IsUnderFolder(std::string_view path, std::string_view folder);

/// "first", "newest", "oldest", "shortest-path", "longest-path" (the names
/// `--keep` takes); nothing for any other text.
std::optional<KeepRule> ParseKeepRule(std::string_view name);
/// The name ParseKeepRule takes for `rule` ("keep-in" for InFolders,
/// "largest-picture" for LargestPicture, which only the similar-pictures mode
/// uses).
std::string_view KeepRuleName(KeepRule rule);

}  // namespace veltrix::results
