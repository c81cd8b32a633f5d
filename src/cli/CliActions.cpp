/*
 * Carries out the command line's actions and prints what they came to. Groups from a scan, from
 * similar pictures or from a list file are turned into ResolveGroups; Resolve plans them and runs
 * actions::ExecutePlan with POSIX file operations, the trash and, outside dry runs, the journal. A
 * CliObserver hands each finished step to a RunReport, which either prints a line for it or
 * collects it for the JSON document, and whose Finish prints the summary and chooses the exit
 * status. Journal commands first recover interrupted work, then list runs or undo one through the
 * same report.
 */
#include "cli/CliActions.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "actions/Executor.h"
#include "actions/Journal.h"
#include "actions/Recovery.h"
#include "cli/CliOutput.h"
#include "cli/CliProgress.h"
#include "cli/InterruptHook.h"
#include "cli/PictureList.h"
#include "paths/Formatters.h"
#include "paths/PathHelpers.h"
#include "platform/FileDescriptor.h"
#include "platform/posix/NamedFiles.h"
#include "platform/posix/PosixFileOperations.h"
#include "platform/posix/PosixInFlightRecovery.h"
#include "platform/posix/PosixTrash.h"
#include "platform/posix/ScannedFileAccess.h"
#include "results/DuplicateListFormats.h"
#include "results/ResultRow.h"

namespace veltrix::cli {
namespace {

using actions::StepOutcome;
using actions::StepResult;

/// "trashed", "deleted", ...: the summary's past tense of each action.
std::string_view PastTense(actions::ResolveMethod method) {
  switch (method) {
    case actions::ResolveMethod::Trash: return "trashed";
    case actions::ResolveMethod::Delete: return "deleted";
    case actions::ResolveMethod::Move: return "moved";
    case actions::ResolveMethod::Hardlink: return "hard-linked";
    case actions::ResolveMethod::Reflink: return "reflinked";
  }
  // Any method not listed here gets an empty past tense.
  return {};
}

// Examples: 1 gives "1 file", and 0 or 2 give "0 files" or "2 files".
std::string Files(std::size_t n) { return fmt::format("{} {}", n, n == 1 ? "file" : "files"); }

/// How a run's steps and summary speak of it.
struct RunKind {
  std::string_view word;        // "trash", ..., "restore"
  std::string_view pastTense;   // "trashed", ..., "restored"
  // move adds " to TARGET" to a done line; undo replaces the keeper part with " (from TARGET)".
  bool move = false;
  bool undo = false;
};

RunKind KindOf(actions::ResolveMethod method) {
  return {actions::MethodName(method), PastTense(method), method == actions::ResolveMethod::Move, false};
}

// The undo run's summary omits the word "freed", and its step lines name where each file came from
// instead of a keeper.
constexpr RunKind kUndoKind{"restore", "restored", false, true};

/// The line a step prints: "trash PATH (keeps PATH)", "move PATH to TARGET
/// (keeps PATH)", "skip PATH: REASON", "fail PATH: REASON". Paths are quoted
/// like the list's, so no name can draw on the terminal.
std::string StepLine(const StepResult& step, const RunKind& kind) {
  const std::string path = results::ListTextPath(step.path);
  switch (step.outcome) {
    case StepOutcome::Skipped: return fmt::format("skip {}: {}\n", path, step.reason);
    case StepOutcome::Failed: return fmt::format("fail {}: {}\n", path, step.reason);
    case StepOutcome::Done: break;
  }
  std::string line = fmt::format("{} {}", kind.word, path);
  if (kind.undo) return line + fmt::format(" (from {})\n", results::ListTextPath(step.to));
  if (kind.move) line += " to " + results::ListTextPath(step.to);
  // An empty keeper means no copy of the file remains.
  line += step.keeper.empty() ? std::string(" (the last copy)")
                              : fmt::format(" (keeps {})", results::ListTextPath(step.keeper));
  return line + "\n";
}

/// Puts `path` under `key` (and its exact bytes under key_bytes when needed).
void PutPath(nlohmann::ordered_json& entry, const std::string& key, const std::string& path) {
  const nlohmann::json fields = results::PathJsonFields(path);
  entry[key] = fields.at("path");
  // A "<key>_bytes" field is added only when PathJsonFields gives path_bytes for the path.
  if (fields.contains("path_bytes")) entry[key + "_bytes"] = fields.at("path_bytes");
}

/// What the run came to, for the summary, the JSON document and the status.
class RunReport {
 public:
  RunReport(const CliOptions& options, CliProgress& progress, std::size_t steps, RunKind kind)
      : options_(options), kind_(kind), progress_(progress), steps_(steps) {}

  // Only done steps add to the freed bytes, and skips are counted per reason; the progress display
  // gets the running totals after every step, in both output modes.
  void Add(const StepResult& step) {
    ++handled_;
    switch (step.outcome) {
      case StepOutcome::Done:
        ++done_;
        freed_ += step.bytes;
        break;
      case StepOutcome::Skipped: ++skipped_[step.reason]; break;
      case StepOutcome::Failed: ++failed_; break;
    }
    if (options_.json) {
      nlohmann::ordered_json entry;
      PutPath(entry, "path", step.path);
      if (step.outcome == StepOutcome::Done) {
        entry["action"] = kind_.word;
        if (!step.to.empty()) PutPath(entry, "to", step.to);
        PutPath(entry, "keeper", step.keeper);
        entry["bytes"] = step.bytes;
        done.push_back(std::move(entry));
      } else {
        entry["reason"] = step.reason;
        (step.outcome == StepOutcome::Skipped ? skips : failures).push_back(std::move(entry));
      }
    } else {
      // The progress display is finished before each step line goes to stdout, and OnAction below
      // reports the totals again.
      progress_.Finish();
      const std::string line = StepLine(step, kind_);
      std::fputs(line.c_str(), stdout);
      std::fflush(stdout);
    }
    progress_.OnAction(handled_, steps_, freed_);
  }

  /// Prints the summary (and, with --json, the document); the exit status.
  int Finish(bool interrupted) {
    progress_.Finish();
    std::size_t skippedTotal = 0;
    // Skips are kept per reason in a std::map, so their total is summed here and the reasons come
    // out in sorted order.
    for (const auto& [reason, count] : skipped_) skippedTotal += count;
    if (options_.json) {
      nlohmann::ordered_json document;
      document["schema"] = 1;
      document["action"] = kind_.word;
      document["dry_run"] = options_.dryRun;
      document["done"] = done;
      document["skipped"] = skips;
      document["failed"] = failures;
      document["summary"] = {{"done", done_},
                             {"bytes_freed", freed_},
                             {"skipped", skippedTotal},
                             {"skipped_by_reason", skipped_},
                             {"failed", failed_}};
      document["interrupted"] = interrupted;
      const std::string text = document.dump(2) + "\n";
      std::fputs(text.c_str(), stdout);
      std::fflush(stdout);
    }
    // The summary goes to stderr, apart from the JSON on stdout, and --quiet drops it; the exit
    // status is the same either way.
    if (!options_.quiet) std::fputs(SummaryText(skippedTotal, interrupted).c_str(), stderr);
    // An interrupted run returns 130 even when some steps were skipped or failed; otherwise any
    // skip or failure gives 1.
    if (interrupted) return 130;
    return skippedTotal > 0 || failed_ > 0 ? 1 : 0;
  }

 private:
  std::string SummaryText(std::size_t skippedTotal, bool interrupted) const {
    const std::string size = paths::FormatSize(static_cast<paths::ByteCount>(freed_));
    std::string text =
        options_.dryRun
            ? fmt::format("Dry run: {} would be {}, {} freed; nothing was changed.\n", Files(done_), kind_.pastTense, size)
            : kind_.undo ? fmt::format("{} {}, {}.\n", Files(done_), kind_.pastTense, size)
                         : fmt::format("{} {}, {} freed.\n", Files(done_), kind_.pastTense, size);
    if (skippedTotal > 0) {
      text += fmt::format("{} skipped:", Files(skippedTotal));
      bool first = true;
      for (const auto& [reason, count] : skipped_) {
        // Example: skips {"changed": 2, "missing": 1} give "3 files skipped: 2 changed, 1
        // missing".
        text += fmt::format("{} {} {}", first ? "" : ",", count, reason);
        first = false;
      }
      text += "\n";
    }
    if (failed_ > 0) text += fmt::format("{} failed (see the fail lines).\n", Files(failed_));
    if (interrupted) text += "Interrupted: stopped after the file in hand.\n";
    return text;
  }

  const CliOptions& options_;
  RunKind kind_;
  CliProgress& progress_;
  std::size_t steps_;
  std::size_t handled_ = 0;
  std::size_t done_ = 0;
  std::int64_t freed_ = 0;
  std::map<std::string, std::size_t> skipped_;
  std::size_t failed_ = 0;
  nlohmann::ordered_json done = nlohmann::ordered_json::array();
  nlohmann::ordered_json skips = nlohmann::ordered_json::array();
  nlohmann::ordered_json failures = nlohmann::ordered_json::array();
};

/// The command line's side of a run: its stop flag, its fixed answer about
/// last copies, and a line per step.
class CliObserver final : public actions::ExecutionObserver {
 public:
  CliObserver(RunReport& report, const std::atomic<bool>& stop) : report_(report), stop_(stop) {}
  // ExecutePlan asks this before it goes on, so setting `stop` ends the run after the current
  // file.
  bool KeepGoing() override { return !stop_.load(); }
  actions::LastCopyAnswer ConfirmLastCopies(const actions::LastCopyFindings&) override {
    // Last copies are never confirmed interactively; this fixed answer is given whenever the
    // executor asks.
    return actions::LastCopyAnswer::KeepOneOfEach;
  }
  void OnStepBegin(std::size_t, std::size_t, const actions::PlannedFile&) override {}
  void OnStep(const StepResult& step, const actions::PlannedFile&) override {
    report_.Add(step);
    // The observer's own count of steps is passed after each one is reported.
    InterruptIfAskedAfterStep(++steps_);
  }

 private:
  RunReport& report_;
  const std::atomic<bool>& stop_;
  std::size_t steps_ = 0;
};

void PrintWarning(std::string_view warning) {
  // "%.*s" prints exactly the view's characters, since a string_view need not end in a null.
  std::fprintf(stderr, "veltrix-cli: warning: %.*s\n", static_cast<int>(warning.size()), warning.data());
}

/// The journal in the data folder, warning on stderr when it can't be written.
actions::Journal OpenJournal() {
  actions::Journal journal = actions::Journal::InDataFolder();
  journal.onFailure = PrintWarning;
  return journal;
}

/// Resolves what a crash cut short, and says so when there was anything.
void RecoverFirst(actions::Journal& journal) {
  platform::PosixInFlightRecovery recovery;
  const std::string message = actions::RecoveryMessage(actions::RecoverUnfinished(journal, recovery));
  // An empty message means nothing was recovered, and nothing is printed.
  if (!message.empty()) std::fprintf(stderr, "%s\n", message.c_str());
}

int Resolve(const CliOptions& options, const std::vector<actions::ResolveGroup>& groups,
            CliProgress& progress, const std::atomic<bool>& stop) {
  const actions::ResolveRequest& request = *options.resolve;
  std::vector<actions::GroupPlan> plan = actions::PlanResolution(groups, request);
  RunReport report(options, progress, actions::CountSteps(plan), KindOf(request.method));

  platform::PosixFileOperations files;
  platform::PosixTrash trash;
  std::optional<actions::Journal> journal;
  // Dry runs open no journal and recover nothing, and ExecutePlan gets a null journal.
  if (!options.dryRun) {
    journal.emplace(OpenJournal());
    RecoverFirst(*journal);
  }
  actions::ExecuteOptions execute;
  execute.dryRun = options.dryRun;
  execute.force = options.force;
  // Similar pictures are never all removed: a group whose reference goes
  // keeps one of each, whatever was asked.
  execute.lastCopies = options.allowLastCopy && !request.similarPictures ? actions::LastCopyAnswer::RemoveAll
                                                                         : actions::LastCopyAnswer::KeepOneOfEach;
  execute.front = "veltrix-cli";
  // A run with keepIn set is recorded as "keep-in", whatever keep rule is set.
  execute.keepRule = request.keepIn.empty() ? std::string(results::KeepRuleName(request.keep)) : "keep-in";
  CliObserver observer(report, stop);
  const actions::RunSummary summary =
      actions::ExecutePlan(plan, request, execute, {files, trash, journal ? &*journal : nullptr}, observer);
  // summary.stopped makes Finish return 130.
  return report.Finish(summary.stopped);
}

/// --runs: one line per run, latest last.
int ListRuns(const actions::JournalContents& journal) {
  if (journal.runs.empty()) {
    std::fputs("No runs are recorded.\n", stderr);
    return 0;
  }
  // Undone runs are collected first, so a run is marked "(undone)" even though its undo comes
  // later in the list.
  std::set<std::string> undone;
  for (const actions::RunEntry& run : journal.runs) {
    if (!run.undoOf.empty()) undone.insert(run.undoOf);
  }
  for (const actions::RunEntry& run : journal.runs) {
    const std::vector<actions::ResultEntry> done = journal.DoneSteps(run.id);
    std::int64_t bytes = 0;
    for (const actions::ResultEntry& step : done) bytes += step.bytes;
    std::string what = run.undoOf.empty() ? run.method : "undo of " + run.undoOf;
    // Undo runs show "undo of ID" in place of a method; byte totals count only the run's done
    // steps.
    std::string line = fmt::format("{}  {}  {:<11}  {:<8}  {}, {}", run.id, run.time, run.front, what,
                                   Files(done.size()), paths::FormatSize(static_cast<paths::ByteCount>(bytes)));
    if (undone.count(run.id) != 0) line += "  (undone)";
    std::printf("%s\n", line.c_str());
  }
  return 0;
}

/// The whole of `path` ("-": standard input), or why it can't be read.
platform::FsResult<std::string> ReadList(const std::string& path) {
  if (path == "-") return platform::ReadAll(STDIN_FILENO);
  // regularOnly false lets files other than regular ones be read as lists.
  const platform::FsResult<platform::FileDescriptor> opened = platform::OpenNamedForReading(path, /*regularOnly=*/false);
  if (!opened) return opened.error();
  return platform::ReadAll(opened->get());
}

}  // namespace

int RunJournalCommand(const CliOptions& options, CliProgress& progress, const std::atomic<bool>& stop) {
  actions::Journal journal = OpenJournal();
  // Recovery runs before every journal command, so --recover alone returns 0 here, and --runs and
  // --undo see a journal with interrupted work already resolved.
  RecoverFirst(journal);
  using JournalCommand = CliOptions::JournalCommand;
  if (options.journalCommand == JournalCommand::Recover) return 0;
  const std::optional<actions::JournalContents> contents = journal.Read();
  if (!contents) {
    std::fputs("veltrix-cli: cannot read actions.log in the data folder\n", stderr);
    return 2;
  }
  if (options.journalCommand == JournalCommand::Runs) return ListRuns(*contents);

  std::string run = options.undoRun;
  // "last" is resolved to the latest run LastUndoableRun finds; any other id must name a recorded
  // run, or the status is 2.
  if (run == "last") {
    const std::optional<std::string> last = actions::LastUndoableRun(*contents);
    if (!last) {
      std::fputs("veltrix-cli: there is no run to undo\n", stderr);
      return 2;
    }
    run = *last;
  } else if (contents->FindRun(run) == nullptr) {
    std::fprintf(stderr, "veltrix-cli: no run %s in actions.log (see --runs)\n", run.c_str());
    return 2;
  }
  platform::PosixFileOperations files;
  platform::PosixTrash trash;
  // The progress total is the number of steps the undone run had completed.
  RunReport report(options, progress, contents->DoneSteps(run).size(), kUndoKind);
  CliObserver observer(report, stop);
  const actions::RunSummary summary = actions::UndoRun(*contents, run, {files, trash, &journal}, observer, "veltrix-cli");
  return report.Finish(summary.stopped);
}

int ResolveScannedGroups(const CliOptions& options, const scan::DuplicateTable& duplicates,
                         CliProgress& progress, const std::atomic<bool>& stop) {
  std::vector<actions::ResolveGroup> groups;
  int current = -1;
  for (const results::ResultRow& row : DuplicateRows(duplicates, options.request.searchFolders)) {
    // A new group starts whenever the row's group number differs from the one before: groups 0, 0,
    // 1 give two groups, so rows of a group must come together.
    if (groups.empty() || row.group != current) {
      groups.emplace_back();
      current = row.group;
    }
    groups.back().push_back({row.fullPath, row.record, row.match});
  }
  return Resolve(options, groups, progress, stop);
}

int ResolveSimilarPictures(const CliOptions& options, const scan::DuplicateTable& duplicates, CliProgress& progress,
                           const std::atomic<bool>& stop) {
  std::vector<actions::ResolveGroup> groups;
  ForEachPictureGroup(duplicates, [&](const std::vector<results::ResultRow>& rows, std::size_t) {
    actions::ResolveGroup& group = groups.emplace_back();
    for (const results::ResultRow& row : rows) {
      // Each member also carries its pixel count, for the rule that a file goes only while the
      // reference has at least as many.
      group.push_back({row.fullPath, row.record, row.match, row.picture.pixels()});
    }
  });
  return Resolve(options, groups, progress, stop);
}

int ResolveListedGroups(const CliOptions& options, CliProgress& progress, const std::atomic<bool>& stop) {
  const std::string shown = options.fromList == "-" ? "standard input" : paths::DisplayPath(options.fromList);
  const platform::FsResult<std::string> text = ReadList(options.fromList);
  if (!text) {
    std::fprintf(stderr, "veltrix-cli: cannot read %s: %s\n", shown.c_str(), text.error().SystemText().c_str());
    return 2;
  }
  const results::ParsedDuplicateList list = results::ParseDuplicateList(*text);
  if (!list.ok()) {
    std::fprintf(stderr, "veltrix-cli: %s, line %zu: %s\n", shown.c_str(), list.errorLine, list.error.c_str());
    return 2;
  }
  // A readable list with no groups returns 0, not 2, and nothing is done.
  if (list.groups.empty()) {
    std::fprintf(stderr, "veltrix-cli: %s: the list holds no groups; nothing to do\n", shown.c_str());
    return 0;
  }
  // A list carries no scan record: each file is looked at now, and a group's
  // members are compared byte for byte before anything goes, whatever match
  // the list claims.
  std::vector<actions::ResolveGroup> groups;
  for (const std::vector<std::string>& paths : list.groups) {
    actions::ResolveGroup& group = groups.emplace_back();
    for (const std::string& path : paths) {
      // A file that can't be looked at now gets an empty ScanRecord and stays in its group.
      group.push_back({path, platform::RecordNow(path).value_or(platform::ScanRecord{})});
    }
  }
  return Resolve(options, groups, progress, stop);
}

}  // namespace veltrix::cli
