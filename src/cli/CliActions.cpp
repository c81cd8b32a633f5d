#include "cli/CliActions.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "actions/ActionLog.h"
#include "cli/CliOutput.h"
#include "cli/CliProgress.h"
#include "paths/Formatters.h"
#include "paths/PathHelpers.h"
#include "platform/posix/FileDescriptor.h"
#include "platform/posix/NamedFiles.h"
#include "platform/posix/PosixFileOperations.h"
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
  return {};
}

std::string Files(std::size_t n) { return fmt::format("{} {}", n, n == 1 ? "file" : "files"); }

/// The line a step prints: "trash PATH (keeps PATH)", "move PATH to TARGET
/// (keeps PATH)", "skip PATH: REASON", "fail PATH: REASON". Paths are quoted
/// like the list's, so no name can draw on the terminal.
std::string StepLine(const StepResult& step, actions::ResolveMethod method) {
  const std::string path = results::ListTextPath(step.path);
  switch (step.outcome) {
    case StepOutcome::Skipped: return fmt::format("skip {}: {}\n", path, step.reason);
    case StepOutcome::Failed: return fmt::format("fail {}: {}\n", path, step.reason);
    case StepOutcome::Done: break;
  }
  std::string line = fmt::format("{} {}", actions::MethodName(method), path);
  if (method == actions::ResolveMethod::Move) line += " to " + results::ListTextPath(step.to);
  line += step.keeper.empty() ? std::string(" (the last copy)")
                              : fmt::format(" (keeps {})", results::ListTextPath(step.keeper));
  return line + "\n";
}

/// Puts `path` under `key` (and its exact bytes under key_bytes when needed).
void PutPath(nlohmann::ordered_json& entry, const std::string& key, const std::string& path) {
  const nlohmann::json fields = results::PathJsonFields(path);
  entry[key] = fields.at("path");
  if (fields.contains("path_bytes")) entry[key + "_bytes"] = fields.at("path_bytes");
}

/// What the run came to, for the summary, the JSON document and the status.
class RunReport {
 public:
  RunReport(const CliOptions& options, CliProgress& progress, std::size_t steps)
      : options_(options), method_(options.resolve->method), progress_(progress), steps_(steps) {}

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
        entry["action"] = actions::MethodName(method_);
        if (!step.to.empty()) PutPath(entry, "to", step.to);
        PutPath(entry, "keeper", step.keeper);
        entry["bytes"] = step.bytes;
        done.push_back(std::move(entry));
      } else {
        entry["reason"] = step.reason;
        (step.outcome == StepOutcome::Skipped ? skips : failures).push_back(std::move(entry));
      }
    } else {
      progress_.Finish();
      const std::string line = StepLine(step, method_);
      std::fputs(line.c_str(), stdout);
      std::fflush(stdout);
    }
    progress_.OnAction(handled_, steps_, freed_);
  }

  /// Prints the summary (and, with --json, the document); the exit status.
  int Finish(bool interrupted) {
    progress_.Finish();
    std::size_t skippedTotal = 0;
    for (const auto& [reason, count] : skipped_) skippedTotal += count;
    if (options_.json) {
      nlohmann::ordered_json document;
      document["action"] = actions::MethodName(method_);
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
    if (!options_.quiet) std::fputs(SummaryText(skippedTotal, interrupted).c_str(), stderr);
    if (interrupted) return 130;
    return skippedTotal > 0 || failed_ > 0 ? 1 : 0;
  }

 private:
  std::string SummaryText(std::size_t skippedTotal, bool interrupted) const {
    const std::string size = paths::FormatSize(static_cast<paths::ByteCount>(freed_));
    std::string text =
        options_.dryRun
            ? fmt::format("Dry run: {} would be {}, {} freed; nothing was changed.\n", Files(done_), PastTense(method_), size)
            : fmt::format("{} {}, {} freed.\n", Files(done_), PastTense(method_), size);
    if (skippedTotal > 0) {
      text += fmt::format("{} skipped:", Files(skippedTotal));
      bool first = true;
      for (const auto& [reason, count] : skipped_) {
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
  actions::ResolveMethod method_;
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

int Resolve(const CliOptions& options, const std::vector<actions::ResolveGroup>& groups, actions::MatchKind match,
            CliProgress& progress, const std::atomic<bool>& stop) {
  const actions::ResolveRequest& request = *options.resolve;
  std::vector<actions::GroupPlan> plan = actions::PlanResolution(groups, request);
  RunReport report(options, progress, actions::CountSteps(plan));

  platform::PosixFileOperations files;
  platform::PosixTrash trash;
  std::optional<actions::ActionLog> log;
  if (!options.dryRun) {
    log.emplace(actions::ActionLog::InDataFolder());
    log->onFailure = [](std::string_view warning) {
      std::fprintf(stderr, "veltrix-cli: warning: %.*s\n", static_cast<int>(warning.size()), warning.data());
    };
  }
  actions::ExecuteOptions execute;
  execute.dryRun = options.dryRun;
  execute.allowLastCopy = options.allowLastCopy;
  execute.match = match;
  execute.stop = &stop;
  const bool finished = actions::ExecutePlan(plan, request, execute, {files, trash, log ? &*log : nullptr},
                                             [&report](const StepResult& step) { report.Add(step); });
  return report.Finish(!finished);
}

/// The whole of `path` ("-": standard input), or an error text.
bool ReadList(const std::string& path, std::string& text, std::string& error) {
  platform::FileDescriptor owned;
  int fd = STDIN_FILENO;
  if (path != "-") {
    owned = platform::OpenNamedForReading(path, /*regularOnly=*/false);
    fd = owned.get();
  }
  if (fd < 0 || !platform::ReadAll(fd, text)) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

int ResolveScannedGroups(const CliOptions& options, const scan::DuplicateTable& duplicates,
                         const scan::ScanOutcome& outcome, CliProgress& progress, const std::atomic<bool>& stop) {
  std::vector<actions::ResolveGroup> groups;
  int current = -1;
  for (const results::ResultRow& row : DuplicateRows(duplicates, options.request.searchFolders)) {
    if (groups.empty() || row.group != current) {
      groups.emplace_back();
      current = row.group;
    }
    groups.back().push_back({row.fullPath, row.record});
  }
  const auto match = outcome.accuracy == scan::kAccuracyExact ? actions::MatchKind::Exact : actions::MatchKind::Sampled;
  return Resolve(options, groups, match, progress, stop);
}

int ResolveListedGroups(const CliOptions& options, CliProgress& progress, const std::atomic<bool>& stop) {
  const std::string shown = options.fromList == "-" ? "standard input" : paths::DisplayPath(options.fromList);
  std::string text;
  std::string error;
  if (!ReadList(options.fromList, text, error)) {
    std::fprintf(stderr, "veltrix-cli: cannot read %s: %s\n", shown.c_str(), error.c_str());
    return 2;
  }
  const results::ParsedDuplicateList list = results::ParseDuplicateList(text);
  if (!list.ok()) {
    std::fprintf(stderr, "veltrix-cli: %s, line %zu: %s\n", shown.c_str(), list.errorLine, list.error.c_str());
    return 2;
  }
  if (list.groups.empty()) {
    std::fprintf(stderr, "veltrix-cli: %s: the list holds no groups; nothing to do\n", shown.c_str());
    return 0;
  }
  // A list carries no scan record: each file is looked at now, and a group's
  // members are compared byte for byte before anything goes.
  std::vector<actions::ResolveGroup> groups;
  for (const std::vector<std::string>& paths : list.groups) {
    actions::ResolveGroup& group = groups.emplace_back();
    for (const std::string& path : paths) {
      group.push_back({path, platform::RecordNow(path).value_or(platform::ScanRecord{})});
    }
  }
  return Resolve(options, groups, actions::MatchKind::Sampled, progress, stop);
}

}  // namespace veltrix::cli
