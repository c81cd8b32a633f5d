#pragma once

// Resolving duplicate groups without a window: a plan says, per group, which
// files stay and what happens to each of the others; the executor then runs
// it file by file, checking each file just before its step, and returns one
// result per step. A dry run is the same walk with every act left out.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "actions/RemovalCheck.h"
#include "platform/FileRecord.h"
#include "results/KeepRules.h"

namespace veltrix::platform {
class FileOperations;
class Trash;
}  // namespace veltrix::platform

namespace veltrix::actions {

class ActionLog;

enum class ResolveMethod { Trash, Delete, Move, Hardlink, Reflink };

/// "trash", "delete", "move", "hardlink", "reflink": the word printed for a
/// step and the action written to the log.
std::string_view MethodName(ResolveMethod method);

/// A file of a group: its exact path and what was seen of it (by the scan, or
/// when a list was read).
struct ResolveFile {
  std::string path;
  platform::ScanRecord record;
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
};

/// Why a file is left in place.
enum class ResolveSkip {
  ChangedSinceScan,
  NoLongerThere,
  LastCopy,
  SameFile,          // another name of the kept file (a hard link)
  OtherFileSystem,   // a link can't reach the kept file
  OtherOwnerOrMode,  // a link would change what the duplicate's name grants
  NoPlaceBelowTarget,  // a path with "." or ".." can't be placed below the move's folder
};

/// The reason as printed: "changed since the scan" (with a list: "changed
/// since the list was read"), "no longer there", "the last remaining copy",
/// "already the same file as the kept one", "on another file system than the
/// kept file", "owner, group or permissions differ from the kept file",
/// "its path can't be placed below the target folder".
std::string SkipText(ResolveSkip skip, bool fromList);

struct PlannedFile {
  ResolveFile file;
  bool stays = false;                // the keep-rule keeps it
  std::optional<ResolveSkip> skip;   // known before anything is looked at again
  std::string moveRelative;          // Move: its path below the target folder
};

struct GroupPlan {
  std::vector<PlannedFile> files;
  std::size_t keeper = 0;  // the first file that stays: what "keeps PATH" names
};

/// The plan for every group, in order; groups with nothing to do (fewer than
/// two files, or every file kept by --keep-in) are left out. Pure: looks at
/// the records only.
std::vector<GroupPlan> PlanResolution(const std::vector<ResolveGroup>& groups, const ResolveRequest& request);

/// The number of files the plan would act on or skip (for progress).
std::size_t CountSteps(const std::vector<GroupPlan>& plan);

enum class StepOutcome { Done, Skipped, Failed };

struct StepResult {
  StepOutcome outcome = StepOutcome::Done;
  std::string path;
  std::string keeper;  // the copy that stays with the same content
  std::string to;      // Move: the target; Trash: the file in the trash
  std::string reason;  // Skipped/Failed: why
  std::optional<ResolveSkip> skip;
  std::int64_t bytes = 0;  // Done: bytes freed (or, in a dry run, that would be)
};

struct ExecuteOptions {
  bool dryRun = false;
  bool allowLastCopy = false;  // Trash, Delete, Move only: a link needs a keeper with the same content
  MatchKind match = MatchKind::Exact;
  /// Set from a signal handler: the file in hand is finished, then it stops.
  const std::atomic<bool>* stop = nullptr;
};

struct ResolveTools {
  platform::FileOperations& files;
  platform::Trash& trash;
  ActionLog* log = nullptr;  // none in a dry run
};

/// Runs the plan: before each step the file and its keepers are checked
/// (RemovalChecker), then the step acts and is logged. `onStep` receives each
/// result as it happens. False when a stop request ended it early.
bool ExecutePlan(std::vector<GroupPlan>& plan, const ResolveRequest& request, const ExecuteOptions& options,
                 ResolveTools tools, const std::function<void(const StepResult&)>& onStep);

}  // namespace veltrix::actions
