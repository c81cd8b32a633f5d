#pragma once

// The one executor of removals and links, for the window and the command
// line alike: it checks each file against its group, asks once about last
// copies, writes each act's intent to the journal (a batch of intents made
// durable together) before the act and its result after, and reports every
// step to its front end through an observer. Undo runs through the same
// journaled steps.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "actions/ActionDialogs.h"
#include "actions/RemovalCheck.h"
#include "actions/ResolvePlan.h"
#include "actions/StepResult.h"
#include "platform/Dialogs.h"

namespace veltrix::platform {
class FileOperations;
class Trash;
}  // namespace veltrix::platform

namespace veltrix::actions {

class Journal;
struct JournalContents;


/// What the checks found before anything was done: groups in which every
/// copy would go, and the files that are those last copies.
struct LastCopyFindings {
  std::size_t groups = 0;
  std::size_t files = 0;
  std::vector<std::string> firstPaths;  // the first few, for naming them
};

/// The front end's side of a run.
class ExecutionObserver {
 public:
  virtual ~ExecutionObserver() = default;
  /// Asked before each step (the window yields here; the command line reads
  /// its stop flag). False stops the run after the file in hand.
  virtual bool KeepGoing() = 0;
  /// Asked once per run, when the checks found last copies.
  virtual LastCopyAnswer ConfirmLastCopies(const LastCopyFindings& findings) = 0;
  /// A step is about to be looked at: `index` of `total`.
  virtual void OnStepBegin(std::size_t index, std::size_t total, const PlannedFile& file) = 0;
  /// A step's result.
  virtual void OnStep(const StepResult& result, const PlannedFile& file) = 0;
};

struct ExecuteOptions {
  bool dryRun = false;
  /// Delete: write-protected files go too.
  bool force = false;
  /// The answer about last copies when it is known beforehand (the command
  /// line's --allow-last-copy or its default); none asks the observer.
  std::optional<LastCopyAnswer> lastCopies;
  /// "window" or "veltrix-cli", for the journal.
  std::string front = "veltrix-cli";
  /// The keep-rule as the journal names it ("first", "newest", ...; "" for
  /// the window's check marks).
  std::string keepRule;
};

struct ExecutionTools {
  platform::FileOperations& files;
  platform::Trash& trash;
  Journal* journal = nullptr;  // none: nothing recorded (tests, dry runs)
};

struct RunSummary {
  std::string run;  // the journal's id of the run; "" when nothing was recorded
  std::size_t done = 0;
  std::size_t skipped = 0;
  std::size_t failed = 0;
  std::int64_t bytes = 0;
  bool cancelled = false;  // the last-copy question was answered Cancel
  bool stopped = false;    // KeepGoing said no
  std::vector<StepResult> leftInPlace;  // every step skipped or failed, in order
};

/// Runs the plan. Groups are taken in order, and each file is checked just
/// before its act: it must be unchanged, and (trash, delete, move) another
/// member with the same content must stay, or the answer about last copies
/// allow it.
RunSummary ExecutePlan(std::vector<GroupPlan>& plan, const ResolveRequest& request, const ExecuteOptions& options,
                       ExecutionTools tools, ExecutionObserver& observer);

/// The run to take back for "last": the latest run that removed or linked
/// something and still has acts not taken back; none when there is none.
std::optional<std::string> LastUndoableRun(const JournalContents& journal);

/// Takes back run `run`'s acts, latest first, through the same journaled
/// steps: a trashed file comes back from the trash, a moved one is moved
/// back, a hard link gets its own copy again; a deleted or reflinked file has
/// nothing to restore. Nothing is ever put over a name that is taken.
RunSummary UndoRun(const JournalContents& journal, std::string_view run, ExecutionTools tools,
                   ExecutionObserver& observer, std::string_view front);

}  // namespace veltrix::actions
