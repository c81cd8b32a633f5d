/*
 * Executes a removal plan group by group, and takes back a recorded run. PlanRun first settles the
 * last-copy question, with FindLastCopies walking every step once through the RemovalChecker, then
 * walks each group again, deciding each step in Prepare as either a skip or an act queued behind
 * its intent. StepQueue gathers steps, commits their intents to the journal in batches of up to
 * 1024, then runs each act and records its result, so each act's intent is committed before the
 * act. TakeBack runs a recorded run's done steps, latest first, through the same queue. A dry run
 * records nothing, and its acts leave files untouched or pass the dry-run flag on.
 */
#include "actions/Executor.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <set>

#include "actions/CopyMoveFiles.h"
#include "actions/Journal.h"
#include "paths/PathHelpers.h"
#include "platform/FileOperations.h"
#include "platform/Trash.h"
#include "platform/Yielder.h"
#include "platform/NamedPaths.h"

namespace veltrix::actions {
namespace {

/// Intents made durable together: one fdatasync for this many acts.
constexpr std::size_t kIntentsPerCommit = 1024;
/// Last copies named in the question.
constexpr std::size_t kNamedLastCopies = 5;

// Link methods keep the duplicate's content reachable through the keeper, so they skip the
// last-copy question and the keeper recheck in Act.
bool LinkMethod(ResolveMethod method) {
  return method == ResolveMethod::Hardlink || method == ResolveMethod::Reflink;
}

ActKind KindOf(ResolveMethod method) {
  switch (method) {
    case ResolveMethod::Trash: return ActKind::Trash;
    case ResolveMethod::Delete: return ActKind::Delete;
    case ResolveMethod::Move: return ActKind::Move;
    case ResolveMethod::Hardlink: return ActKind::Hardlink;
    case ResolveMethod::Reflink: return ActKind::Reflink;
  }
  // Reached only with a value outside the five listed cases.
  return ActKind::Trash;
}

/// The file operations as they are, except that names a dry run has already
/// given out count as taken, so its numbered names are the ones a real run
/// would choose.
class DryRunNames final : public platform::FileOperations {
 public:
  // names_ is the only DryRunNames and is handed only to UniqueTargetPath, which asks it Exists;
  // the other overrides refuse with EROFS or forward with the dry-run flag set.
  explicit DryRunNames(platform::FileOperations& real) : real_(real) {}
  void Take(const std::string& path) { taken_.insert(path); }
  bool Exists(const std::string& path) override { return taken_.count(path) > 0 || real_.Exists(path); }
  bool IsWriteProtected(const std::string& path) override { return real_.IsWriteProtected(path); }
  platform::FileState Check(const platform::ScannedFile& file) override { return real_.Check(file); }
  std::optional<platform::ScanRecord> RecordNow(const std::string& path) override { return real_.RecordNow(path); }
  platform::FsStatus RemoveFile(const platform::ScannedFile&, std::string_view) override { return Refused(); }
  bool CopyFile(const platform::ScannedFile&, const std::string&) override { return false; }
  bool RenameFile(const platform::ScannedFile&, const std::string&) override { return false; }
  platform::FsResult<platform::FileStamp> MoveFile(const platform::ScannedFile&, const std::string&,
                                                   std::string_view) override {
    return Refused();
  }
  platform::FsResult<platform::LinkDone> ReplaceWithHardLink(const platform::ScannedFile& duplicate,
                                                             const platform::ScannedFile& keeper, bool,
                                                             std::string_view token) override {
    // Forwards with the dry-run flag true, whatever the caller passed.
    return real_.ReplaceWithHardLink(duplicate, keeper, true, token);
  }
  platform::FsResult<platform::LinkDone> ShareExtents(const platform::ScannedFile& duplicate,
                                                      const platform::ScannedFile& keeper, bool) override {
    return real_.ShareExtents(duplicate, keeper, true);
  }
  platform::FsResult<platform::FileStamp> RestoreOwnCopy(const std::string&, const platform::FileStamp&,
                                                         const platform::FileAttributes&, std::string_view) override {
    return Refused();
  }
  bool WriteFileReplacing(const std::string&, std::string_view) override { return false; }

 private:
  static platform::FsError Refused() { return platform::FsError::System(EROFS, "a dry run", {}); }
  platform::FileOperations& real_;
  std::set<std::string> taken_;
};

/// A step on its way: its intent is in the journal's queue; once the queue
/// is durable, `act` runs and fills in the result. A step without `act` was
/// decided without acting (a skip) and is only reported, in its turn.
struct QueuedStep {
  // Empty for skips and in a dry run; an empty intent means no journal entry for the step.
  std::optional<IntentEntry> intent;
  std::function<void(StepResult& result, ResultEntry& entry)> act;
  StepResult result;
  // Points into the plan or into TakeBack's shown vector, which must live until the step is
  // flushed.
  const PlannedFile* file = nullptr;
};

/// Steps queued in order, their intents committed together, then acted on
/// and reported one by one.
class StepQueue {
 public:
  StepQueue(Journal* journal, std::string run, ExecutionObserver& observer, RunSummary& summary)
      : journal_(journal), run_(std::move(run)), observer_(observer), summary_(summary) {}

  /// The next step number of the run.
  std::size_t NextStep() { return nextStep_++; }
  // NextStep is called only once a step will carry an intent, so skips decided earlier take no
  // step number.
  const std::string& run() const { return run_; }

  void Add(QueuedStep step) {
    // The intent is only queued in the journal here; CommitIntents writes the batch when the queue
    // is flushed.
    if (step.intent && journal_ != nullptr) journal_->AddIntent(*step.intent);
    queue_.push_back(std::move(step));
  }
  // Counts every queued step, skips included, so a batch holds at most 1024 steps.
  bool Full() const { return queue_.size() >= kIntentsPerCommit; }

  /// Commits the queued intents, then acts on each step in order. False when
  /// the observer said stop: the steps not yet acted on are recorded as not
  /// done and not reported.
  bool Flush() {
    // An empty queue needs no commit and counts as going on.
    if (queue_.empty()) return true;
    if (journal_ != nullptr) journal_->CommitIntents();
    bool going = true;
    for (QueuedStep& step : queue_) {
      // KeepGoing is asked only before steps with an act; once it says stop, every later step with
      // an intent is recorded as not done and skips without an intent are dropped unreported.
      if (step.act && going && !observer_.KeepGoing()) going = false;
      if (!going) {
        if (step.intent) Record(step, false, "stopped before it was done");
        continue;
      }
      ResultEntry entry;
      if (step.act) step.act(step.result, entry);
      // The entry's result stamp, empty for skips and for acts that failed, goes into the step's
      // result.
      step.result.now = entry.result;
      // A step is recorded as done only with outcome Done; a result that Act turned into a stay is
      // recorded as not done with its reason.
      if (step.intent) Record(step, step.result.outcome == StepOutcome::Done, step.result.reason, &entry);
      Count(step.result);
      observer_.OnStep(step.result, *step.file);
    }
    queue_.clear();
    return going;
  }

 private:
  void Record(const QueuedStep& step, bool done, const std::string& reason, const ResultEntry* filled = nullptr) {
    if (journal_ == nullptr) return;
    // A filled entry brings the act's stamp and attributes; the ids, kind and paths below always
    // come from the intent and the result.
    ResultEntry entry = filled != nullptr ? *filled : ResultEntry{};
    entry.run = step.intent->run;
    entry.step = step.intent->step;
    entry.kind = step.intent->kind;
    entry.done = done;
    entry.path = step.result.path;
    entry.to = step.result.to;
    entry.keeper = step.result.keeper;
    entry.bytes = step.result.bytes;
    entry.reason = reason;
    journal_->AddResult(entry);
  }

  // Done steps add their bytes; skipped and failed ones go into leftInPlace instead. Three done
  // and one skipped leave leftInPlace with one entry.
  void Count(const StepResult& result) {
    switch (result.outcome) {
      case StepOutcome::Done:
        ++summary_.done;
        summary_.bytes += result.bytes;
        return;
      case StepOutcome::Skipped: ++summary_.skipped; break;
      case StepOutcome::Failed: ++summary_.failed; break;
    }
    summary_.leftInPlace.push_back(result);
  }

  Journal* journal_;
  std::string run_;
  ExecutionObserver& observer_;
  RunSummary& summary_;
  std::vector<QueuedStep> queue_;
  std::size_t nextStep_ = 0;
};

// Rebuilt from the plan each time it is called, so in Prepare a file an earlier step marked as
// staying counts as staying for the later checks.
std::vector<GroupMember> MembersOf(const GroupPlan& group) {
  std::vector<GroupMember> members;
  members.reserve(group.files.size());
  for (std::size_t k = 0; k < group.files.size(); ++k) {
    const PlannedFile& member = group.files[k];
    const bool reference = group.reference && k == *group.reference;
    members.push_back({{member.file.path, member.file.record}, !member.stays, false, reference, member.file.pixels});
  }
  return members;
}

/// A run the journal could not record in full (its folder can't be written,
/// a write failed on the way) has no id: nothing offers to undo it.
void ForgetUnrecordedRun(const Journal* journal, RunSummary& summary) {
  // An empty run id stops the summary from offering an undo.
  if (journal != nullptr && !journal->Recording()) summary.run.clear();
}

/// Ends the journal's run when the scope ends, however it ends.
class RunHold {
 public:
  explicit RunHold(Journal* journal) : journal_(journal) {}
  ~RunHold() {
    // EndRun runs on every way out of a run, early stops included.
    if (journal_ != nullptr) journal_->EndRun();
  }
  RunHold(const RunHold&) = delete;
  RunHold& operator=(const RunHold&) = delete;

 private:
  Journal* journal_;
};

/// Runs one plan.
class PlanRun {
 public:
  PlanRun(std::vector<GroupPlan>& plan, const ResolveRequest& request, const ExecuteOptions& options,
          ExecutionTools tools, ExecutionObserver& observer)
      : plan_(plan),
        request_(request),
        options_(options),
        tools_(tools),
        observer_(observer),
        names_(tools.files),
        checker_(tools.files, [&observer] { return observer.KeepGoing(); }),
        total_(CountSteps(plan)) {}

  RunSummary Run() {
    RunSummary summary;
    // A preset answer skips the question, and link methods never ask it.
    std::optional<LastCopyAnswer> answer = options_.lastCopies;
    if (!answer && !LinkMethod(request_.method)) {
      // No findings means the observer said stop during the checks.
      const std::optional<LastCopyFindings> findings = FindLastCopies();
      if (!findings) {
        summary.stopped = true;
        return summary;
      }
      // When no group holds a last copy, nothing is asked and one of each is kept.
      answer = findings->groups == 0 ? LastCopyAnswer::KeepOneOfEach : observer_.ConfirmLastCopies(*findings);
    }
    if (answer == LastCopyAnswer::Cancel) {
      summary.cancelled = true;
      return summary;
    }
    // A link method without a preset answer runs as KeepOneOfEach.
    answer_ = answer.value_or(LastCopyAnswer::KeepOneOfEach);

    // A dry run gets no journal, so it has no run id and writes no intents or results.
    Journal* journal = options_.dryRun ? nullptr : tools_.journal;
    if (journal != nullptr) {
      summary.run = journal->BeginRun(options_.front, MethodName(request_.method), options_.keepRule);
    }
    const RunHold hold(journal);
    StepQueue queue(journal, summary.run, observer_, summary);
    std::size_t index = 0;
    std::vector<std::size_t> order;
    for (GroupPlan& group : plan_) {
      // A reference picture that was selected too is looked at first: it
      // stays (one of each), and the others may then leave for it.
      order.clear();
      // With files 0 to 3 and reference 2 the order is 2, 0, 1, 3.
      if (group.reference) order.push_back(*group.reference);
      for (std::size_t i = 0; i < group.files.size(); ++i) {
        if (!group.reference || i != *group.reference) order.push_back(i);
      }
      for (const std::size_t i : order) {
        // Staying files take no step number and no OnStepBegin call; this includes a reference
        // that Prepare marked as staying earlier in this group.
        if (group.files[i].stays) continue;
        if (!observer_.KeepGoing()) {
          // Steps already queued are flushed rather than dropped, so those carrying intents get
          // result entries.
          queue.Flush();
          summary.stopped = true;
          return summary;
        }
        observer_.OnStepBegin(index++, total_, group.files[i]);
        queue.Add(Prepare(group, i, queue));
        // Every 1024 queued steps the intents are committed and acted on; a stop during that flush
        // ends the run.
        if (queue.Full() && !queue.Flush()) {
          summary.stopped = true;
          return summary;
        }
      }
    }
    if (!queue.Flush()) summary.stopped = true;
    return summary;
  }

 private:
  /// The checks of every step before anything is done, for the one question.
  /// Nothing when the observer said stop.
  std::optional<LastCopyFindings> FindLastCopies() {
    LastCopyFindings findings;
    std::size_t index = 0;
    for (const GroupPlan& group : plan_) {
      const std::vector<GroupMember> members = MembersOf(group);
      bool groupCounted = false;
      for (std::size_t i = 0; i < group.files.size(); ++i) {
        const PlannedFile& file = group.files[i];
        if (file.stays) continue;
        if (!observer_.KeepGoing()) return std::nullopt;
        // Progress is reported here for every leaving file, and Run reports the same files again
        // from 0, so the observer sees two passes over the same total.
        observer_.OnStepBegin(index++, total_, file);
        // Similar pictures are never asked about: their reference stays.
        if (file.skip || group.match == scan::GroupMatch::SimilarPicture) continue;
        if (checker_.Check(members, i, group.match).stay != StayReason::LastCopy) continue;
        ++findings.files;
        // Only the first five last-copy paths are named; files counts them all.
        if (findings.firstPaths.size() < kNamedLastCopies) findings.firstPaths.push_back(file.file.path);
        // groupCounted makes a group count once however many of its files are last copies.
        if (!groupCounted) ++findings.groups;
        groupCounted = true;
      }
    }
    return findings;
  }

  /// Decides step `i` of `group`: a skip now, or an act queued behind its intent.
  QueuedStep Prepare(GroupPlan& group, std::size_t i, StepQueue& queue) {
    PlannedFile& planned = group.files[i];
    QueuedStep step;
    step.file = &planned;
    step.result.path = planned.file.path;
    // The planned keeper is the default keeper path; the verdict may name another one below.
    step.result.keeper = group.files[group.keeper].file.path;
    const auto stay = [&](StayReason reason) {
      step.result = Stayed(planned.file.path, reason, request_.fromList);
      step.result.keeper = group.files[group.keeper].file.path;
      return std::move(step);
    };
    if (planned.skip) return stay(*planned.skip);

    std::optional<std::size_t> keeper;
    const RemovalVerdict verdict = checker_.Check(MembersOf(group), i, group.match);
    if (verdict.stay) {
      const bool lastCopy = *verdict.stay == StayReason::LastCopy;
      // Similar pictures differ in content: whatever the answer, a group of
      // them keeps one (its reference, looked at first).
      if (lastCopy && (answer_ == LastCopyAnswer::KeepOneOfEach || group.match == scan::GroupMatch::SimilarPicture)) {
        // It stays, and is the copy the rest of its group keeps.
        planned.stays = true;
        return stay(StayReason::LastCopy);
      }
      // The only stay reason overridden is a last copy under RemoveAll with a non-link method;
      // then no copy stays, so the keeper path is cleared.
      if (!(lastCopy && answer_ == LastCopyAnswer::RemoveAll && !LinkMethod(request_.method))) {
        return stay(*verdict.stay);
      }
      // Under a link method every verdict with a stay reason has returned by now, so a link act is
      // queued only from the branch that sets keeper from the verdict.
      step.result.keeper.clear();
    } else {
      keeper = verdict.keeper;
      step.result.keeper = group.files[*keeper].file.path;
    }
    // Only permanent deletion without force leaves write-protected files in place.
    if (request_.method == ResolveMethod::Delete && !options_.force &&
        tools_.files.IsWriteProtected(planned.file.path)) {
      return stay(StayReason::WriteProtected);
    }

    IntentEntry intent;
    intent.run = queue.run();
    intent.step = queue.NextStep();
    intent.kind = KindOf(request_.method);
    intent.path = planned.file.path;
    intent.stamp = planned.file.record.stamp;
    intent.token = NewToken();
    if (keeper) {
      intent.keeper = group.files[*keeper].file.path;
      intent.keeperStamp = group.files[*keeper].file.record.stamp;
    }
    if (request_.method == ResolveMethod::Move) {
      const platform::FsStatus folders =
          options_.dryRun ? platform::FsStatus() : platform::MakeFolders(request_.moveTo, paths::GetFolderPart(planned.moveRelative));
      if (!folders) {
        step.result = FromError(planned.file.path, folders.error(), request_.fromList);
        return step;
      }
      platform::NullYielder yielder;
      // NullYielder keeps the event loop from running while names are chosen inside the planning
      // loop.
      step.result.to = UniqueTargetPath(names_, yielder, request_.moveTo + planned.moveRelative);
      if (step.result.to.empty()) {
        step.result.outcome = StepOutcome::Failed;
        step.result.reason = "no free name in the target folder";
        return step;
      }
      // Acts run only after the flush, so a target chosen earlier in this run does not exist yet;
      // Take makes it count as taken. Two "a.jpg" files moved into one folder become "a.jpg" and
      // "a(1).jpg".
      names_.Take(step.result.to);
      intent.target = step.result.to;
    }
    // The recorded size is the default byte count; a link act replaces it with the bytes freed.
    step.result.bytes = planned.file.record.stamp.size;
    // A dry run keeps no intent, so its act runs but is neither journaled nor numbered.
    if (!options_.dryRun) step.intent = std::move(intent);
    // The act holds `this` and `group` by reference; every flush happens within Run, while both
    // are alive. In a dry run the token is empty.
    step.act = [this, &group, i, keeper, token = step.intent ? step.intent->token : std::string()](
                   StepResult& result, ResultEntry& entry) { Act(group, i, keeper, token, result, entry); };
    return step;
  }

  /// The act itself, once its intent is durable. The keeper is looked at
  /// once more first: it must still be the file it was when checked.
  void Act(GroupPlan& group, std::size_t i, std::optional<std::size_t> keeper, const std::string& token,
           StepResult& result, ResultEntry& entry) {
    const PlannedFile& planned = group.files[i];
    const platform::ScannedFile file{planned.file.path, planned.file.record};
    // The failure keeps the keeper path, and a move's target is cleared since nothing went there.
    const auto fail = [&](const platform::FsError& error) {
      const std::string keeperPath = result.keeper;
      result = FromError(planned.file.path, error, request_.fromList);
      result.keeper = keeperPath;
      if (request_.method == ResolveMethod::Move) result.to.clear();
    };
    // For non-link methods a keeper that has changed since its check leaves the duplicate in place
    // as a last copy; with no keeper, under RemoveAll, nothing is rechecked.
    if (keeper && !LinkMethod(request_.method)) {
      const PlannedFile& kept = group.files[*keeper];
      if (tools_.files.Check({kept.file.path, kept.file.record}) != platform::FileState::Unchanged) {
        result = Stayed(planned.file.path, StayReason::LastCopy, request_.fromList);
        return;
      }
    }
    switch (request_.method) {
      case ResolveMethod::Trash: {
        // A dry run returns without touching the file, leaving the result as Prepare built it.
        if (options_.dryRun) return;
        const auto trashed = tools_.trash.MoveToTrash(file, token);
        if (!trashed) return fail(trashed.error());
        // The file's place in the trash and its stamp there are what TakeBack later uses to
        // restore it.
        result.to = trashed->path;
        entry.result = trashed->stamp;
        return;
      }
      case ResolveMethod::Delete: {
        if (options_.dryRun) return;
        const auto removed = tools_.files.RemoveFile(file, token);
        if (!removed) return fail(removed.error());
        return;
      }
      case ResolveMethod::Move: {
        if (options_.dryRun) return;
        const auto moved = tools_.files.MoveFile(file, result.to, token);
        if (!moved) {
          // A name taken since it was chosen: never replaced.
          return fail(moved.error());
        }
        entry.result = *moved;
        return;
      }
      case ResolveMethod::Hardlink:
      case ResolveMethod::Reflink: {
        // The keeper is modified in the plan so later steps of the group check against its new
        // stamp.
        PlannedFile& kept = group.files[*keeper];
        const platform::ScannedFile keeperFile{kept.file.path, kept.file.record};
        const auto linked = request_.method == ResolveMethod::Hardlink
                                ? tools_.files.ReplaceWithHardLink(file, keeperFile, options_.dryRun, token)
                                : tools_.files.ShareExtents(file, keeperFile, options_.dryRun);
        if (!linked) return fail(linked.error());
        // A new link changes the keeper's ctime: the later checks must not
        // take that for a change.
        if (linked->keeperNow) kept.file.record.stamp = *linked->keeperNow;
        // The result's bytes become the bytes the link freed.
        result.bytes = linked->bytesFreed;
        entry.result = linked->duplicateNow;
        // Only a hardlink keeps the duplicate's earlier attributes, which RestoreOwnCopy uses in
        // an undo.
        if (request_.method == ResolveMethod::Hardlink) entry.attributes = linked->before;
        return;
      }
    }
  }

  std::vector<GroupPlan>& plan_;
  const ResolveRequest& request_;
  const ExecuteOptions& options_;
  ExecutionTools tools_;
  ExecutionObserver& observer_;
  DryRunNames names_;
  RemovalChecker checker_;
  std::size_t total_;
  LastCopyAnswer answer_ = LastCopyAnswer::KeepOneOfEach;
};

/// The paths run `run`'s undo runs have already put back.
std::set<std::string> RestoredPaths(const JournalContents& journal, std::string_view run) {
  // Paths put back by every undo run of `run`, so a second undo skips files the first one
  // restored.
  std::set<std::string> restored;
  for (const RunEntry& entry : journal.runs) {
    if (entry.undoOf != run) continue;
    for (const ResultEntry& done : journal.DoneSteps(entry.id)) restored.insert(done.path);
  }
  return restored;
}

/// The done steps of `run` that an undo may still take back, latest first.
std::vector<ResultEntry> UndoableSteps(const JournalContents& journal, std::string_view run) {
  const std::set<std::string> restored = RestoredPaths(journal, run);
  std::vector<ResultEntry> steps;
  for (const ResultEntry& done : journal.DoneSteps(run)) {
    if (restored.count(done.path) == 0) steps.push_back(done);
  }
  // Journal order reversed, so the latest done step is taken back first.
  std::reverse(steps.begin(), steps.end());
  return steps;
}

}  // namespace

RunSummary ExecutePlan(std::vector<GroupPlan>& plan, const ResolveRequest& request, const ExecuteOptions& options,
                       ExecutionTools tools, ExecutionObserver& observer) {
  RunSummary summary = PlanRun(plan, request, options, tools, observer).Run();
  ForgetUnrecordedRun(tools.journal, summary);
  return summary;
}

std::optional<std::string> LastUndoableRun(const JournalContents& journal) {
  // Scans newest first and skips undo runs; returns the first run with a step still to take back
  // that is neither a delete nor a reflink. When the latest run only deleted, an earlier trash run
  // is returned.
  for (auto run = journal.runs.rbegin(); run != journal.runs.rend(); ++run) {
    if (!run->undoOf.empty()) continue;
    for (const ResultEntry& step : UndoableSteps(journal, run->id)) {
      // A delete or reflink run has nothing to take back.
      if (step.kind != ActKind::Delete && step.kind != ActKind::Reflink) return run->id;
    }
  }
  return std::nullopt;
}

namespace {

RunSummary TakeBack(const JournalContents& journal, std::string_view run, ExecutionTools tools,
                    ExecutionObserver& observer, std::string_view front) {
  RunSummary summary;
  const std::vector<ResultEntry> steps = UndoableSteps(journal, run);
  if (tools.journal != nullptr) summary.run = tools.journal->BeginRun(front, "undo", {}, run);
  const RunHold hold(tools.journal);
  StepQueue queue(tools.journal, summary.run, observer, summary);
  // The observer's view of each step: the file as it comes back.
  std::vector<PlannedFile> shown(steps.size());
  for (std::size_t k = 0; k < steps.size(); ++k) {
    const ResultEntry& done = steps[k];
    shown[k].file.path = done.path;
    if (!observer.KeepGoing()) {
      queue.Flush();
      summary.stopped = true;
      return summary;
    }
    observer.OnStepBegin(k, steps.size(), shown[k]);
    QueuedStep step;
    step.file = &shown[k];
    step.result.path = done.path;
    step.result.to = done.to;
    // Deletes, reflinks and steps with no recorded result stamp are queued as skips without intent
    // or act and reported in their turn.
    if (done.kind == ActKind::Delete || done.kind == ActKind::Reflink || !done.result) {
      step.result = Stayed(done.path, StayReason::NothingToRestore);
      if (done.kind == ActKind::Delete) step.result.reason = "deleted for good; nothing to restore";
      if (done.kind == ActKind::Reflink) step.result.reason = "still in place, sharing its content; nothing to restore";
      queue.Add(std::move(step));
      continue;
    }
    IntentEntry intent;
    intent.run = queue.run();
    intent.step = queue.NextStep();
    intent.path = done.path;
    // The stamp is the one recorded when the original act finished: the file in the trash, at the
    // move's target, or the link.
    intent.stamp = *done.result;
    intent.token = NewToken();
    switch (done.kind) {
      case ActKind::Trash: intent.kind = ActKind::RestoreFromTrash; intent.target = done.to; break;
      case ActKind::Move: intent.kind = ActKind::MoveBack; intent.target = done.to; break;
      case ActKind::Hardlink:
        intent.kind = ActKind::RestoreOwnCopy;
        intent.keeper = done.keeper;
        intent.keeperStamp = *done.result;
        break;
      // Kinds other than the three above get an intent of their own kind, and the act below turns
      // them into a stay.
      default: intent.kind = done.kind; break;
    }
    // The act holds tools by reference; each flush runs inside TakeBack while tools is alive.
    step.act = [&tools, done, intent](StepResult& result, ResultEntry& entry) {
      const auto fail = [&](const platform::FsError& error) {
        const std::string to = result.to;
        result = FromError(done.path, error);
        result.to = to;
      };
      switch (intent.kind) {
        case ActKind::RestoreFromTrash: {
          const auto back = tools.trash.RestoreFromTrash(done.to, *done.result, done.path);
          if (!back) return fail(back.error());
          entry.result = *back;
          break;
        }
        case ActKind::MoveBack: {
          const auto record = tools.files.RecordNow(done.to);
          if (!record) return fail(platform::FsError::Stays(StayReason::NoLongerThere, done.to));
          // A moved file whose file or content times differ from those recorded at the move stays
          // where it is.
          if (!record->stamp.SameFileAndContentTimes(*done.result)) {
            return fail(platform::FsError::Stays(StayReason::ChangedSinceScan, done.to));
          }
          const auto back = tools.files.MoveFile({done.to, *record}, done.path, intent.token);
          if (!back) {
            // EEXIST means the original path is occupied again; that file is left as it is.
            if (back.error().code == EEXIST) return fail(platform::FsError::Stays(StayReason::NameTaken, done.path));
            return fail(back.error());
          }
          entry.result = *back;
          break;
        }
        case ActKind::RestoreOwnCopy: {
          const auto back = tools.files.RestoreOwnCopy(done.path, *done.result,
                                                       done.attributes.value_or(platform::FileAttributes{}), intent.token);
          if (!back) return fail(back.error());
          entry.result = *back;
          break;
        }
        default: return fail(platform::FsError::Stays(StayReason::NothingToRestore, done.path));
      }
      // Reached only after a successful restore, so failures add no bytes.
      result.bytes = done.result->size;
    };
    step.intent = std::move(intent);
    queue.Add(std::move(step));
    if (queue.Full() && !queue.Flush()) {
      summary.stopped = true;
      return summary;
    }
  }
  if (!queue.Flush()) summary.stopped = true;
  return summary;
}

}  // namespace

RunSummary UndoRun(const JournalContents& journal, std::string_view run, ExecutionTools tools,
                   ExecutionObserver& observer, std::string_view front) {
  // An undo run the journal could not record in full loses its id, as a plan run does.
  RunSummary summary = TakeBack(journal, run, tools, observer, front);
  ForgetUnrecordedRun(tools.journal, summary);
  return summary;
}

}  // namespace veltrix::actions
