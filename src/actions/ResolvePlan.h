#pragma once

// Resolving duplicate groups: a plan says, per group, which files stay and
// what happens to each of the others. The executor (Executor.h) runs it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "actions/RemovalCheck.h"
#include "actions/StepResult.h"
#include "platform/FileRecord.h"
#include "scan/GroupMatch.h"
#include "results/KeepRules.h"

namespace veltrix::actions {

enum class ResolveMethod { Trash, Delete, Move, Hardlink, Reflink };

/// "trash", "delete", "move", "hardlink", "reflink": the word printed for a
/// step and the action written to the log.
std::string_view MethodName(ResolveMethod method);

/// A file of a group: its exact path and what was seen of it (by the scan, or
/// when a list was read).
struct ResolveFile {
  std::string path;
  platform::ScanRecord record;
  /// How its group was matched (the same for each member). Only a group the
  /// scan compared byte for byte is trusted without reading it again.
  scan::GroupMatch match = scan::GroupMatch::Sampled;
  /// Similar pictures: width x height as shown; 0 for any other file.
  std::int64_t pixels = 0;
};
using ResolveGroup = std::vector<ResolveFile>;

struct ResolveRequest {
  ResolveMethod method = ResolveMethod::Trash;
  results::KeepRule keep = results::KeepRule::First;
  /// --keep-in: files under these folders all stay; a group with none under
  /// them falls back to `keep`.
  std::vector<std::string> keepIn;
  /// For Move: the target folder, ending in "/".
  std::string moveTo;
  /// The groups came from a list read back, not a scan: a move places a file
  /// under its whole path, and "unchanged" means since the list was read.
  bool fromList = false;
  /// The groups are similar pictures: each keeps its largest picture (the
  /// reference), whatever `keep` says, and nothing leaves but for it.
  bool similarPictures = false;
};

struct PlannedFile {
  ResolveFile file;
  bool stays = false;                     // the keep-rule keeps it
  std::optional<StayReason> skip;         // known before anything is looked at again
  std::string moveRelative;               // Move: its path below the target folder
  std::optional<std::size_t> row;         // the window: the grid row it came from
};

struct GroupPlan {
  std::vector<PlannedFile> files;
  scan::GroupMatch match = scan::GroupMatch::Sampled;  // how the group was matched
  std::size_t keeper = 0;  // the first file that stays: what "keeps PATH" names
  /// Similar pictures: the group's reference picture (the most pixels, then
  /// the largest file, then the first path), the only file the others may
  /// leave for.
  std::optional<std::size_t> reference;
};

/// The reference picture of a group of similar pictures: the member with the
/// most pixels, then the largest file, then the first path in byte order;
/// nothing when no member has a known size in pixels.
std::optional<std::size_t> ReferencePicture(const std::vector<PlannedFile>& files);

/// The plan for every group, in order; groups with nothing to do (fewer than
/// two files, or every file kept by --keep-in) are left out. Pure: looks at
/// the records only.
std::vector<GroupPlan> PlanResolution(const std::vector<ResolveGroup>& groups, const ResolveRequest& request);

/// The number of files the plan would act on or skip (for progress).
std::size_t CountSteps(const std::vector<GroupPlan>& plan);

}  // namespace veltrix::actions
