#include "actions/ResolvePlan.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include "actions/ActionLog.h"
#include "actions/CopyMoveFiles.h"
#include "actions/FileLinking.h"
#include "paths/PathHelpers.h"
#include "platform/FileOperations.h"
#include "platform/Trash.h"
#include "platform/Yielder.h"
#include "platform/posix/FolderHandle.h"

namespace veltrix::actions {
namespace {

/// The path of `file` below the move's target folder: below its search
/// folder, or (from a list) its whole path. Nothing when a part of it is not
/// a plain name.
std::optional<std::string> MoveRelative(const ResolveFile& file, bool fromList) {
  std::string_view relative = file.path;
  if (!fromList) relative.remove_prefix(std::min<std::size_t>(file.record.rootLength, relative.size()));
  while (!relative.empty() && relative.front() == '/') relative.remove_prefix(1);
  std::string_view rest = relative;
  while (true) {
    const std::size_t slash = rest.find('/');
    if (!platform::IsBareName(rest.substr(0, slash))) return std::nullopt;
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return std::string(relative);
}

/// Which members the keep-rules keep; nothing when the group is left alone.
std::optional<std::vector<bool>> Keepers(const std::vector<const ResolveFile*>& files,
                                         const ResolveRequest& request) {
  std::vector<results::KeepCandidate> candidates;
  for (const ResolveFile* file : files) candidates.push_back({file->path, false, file->record.stamp.mtimeNs});
  std::optional<std::vector<results::KeepMark>> marks;
  if (!request.keepIn.empty()) {
    marks = results::MarkGroup(candidates, {results::KeepRule::InFolders, request.keepIn});
  }
  if (!marks) marks = results::MarkGroup(candidates, {request.keep, {}});
  if (!marks) return std::nullopt;
  std::vector<bool> keep;
  for (const results::KeepMark mark : *marks) keep.push_back(mark == results::KeepMark::Keep);
  if (std::all_of(keep.begin(), keep.end(), [](bool k) { return k; })) return std::nullopt;
  return keep;
}

ResolveSkip FromCheck(SkipReason reason) {
  switch (reason) {
    case SkipReason::ChangedSinceScan: return ResolveSkip::ChangedSinceScan;
    case SkipReason::NoLongerThere: return ResolveSkip::NoLongerThere;
    case SkipReason::LastCopy: return ResolveSkip::LastCopy;
  }
  return ResolveSkip::ChangedSinceScan;
}

ResolveSkip FromRefusal(LinkRefusal refusal) {
  switch (refusal) {
    case LinkRefusal::Gone: return ResolveSkip::NoLongerThere;
    case LinkRefusal::Changed: return ResolveSkip::ChangedSinceScan;
    case LinkRefusal::SameFile: return ResolveSkip::SameFile;
    case LinkRefusal::OtherFileSystem: return ResolveSkip::OtherFileSystem;
    case LinkRefusal::OtherOwnerOrMode: return ResolveSkip::OtherOwnerOrMode;
  }
  return ResolveSkip::ChangedSinceScan;
}

/// The file operations as they are, except that names a dry run has already
/// given out count as taken, so its numbered names are the ones a real run
/// would choose.
class DryRunNames final : public platform::FileOperations {
 public:
  explicit DryRunNames(platform::FileOperations& real) : real_(real) {}
  void Take(const std::string& path) { taken_.insert(path); }
  bool Exists(const std::string& path) override { return taken_.count(path) > 0 || real_.Exists(path); }
  bool IsWriteProtected(const std::string& path) override { return real_.IsWriteProtected(path); }
  platform::FileState Check(const platform::ScannedFile& file) override { return real_.Check(file); }
  bool RemoveFile(const platform::ScannedFile&) override { return false; }
  bool CopyFile(const platform::ScannedFile&, const std::string&) override { return false; }
  bool RenameFile(const platform::ScannedFile&, const std::string&) override { return false; }
  bool MoveFile(const platform::ScannedFile&, const std::string&) override { return false; }
  bool WriteFileReplacing(const std::string&, std::string_view) override { return false; }

 private:
  platform::FileOperations& real_;
  std::set<std::string> taken_;
};

/// Creates the sub-folders `relative` ("a/b/" or "") below `top`, each by a
/// bare name relative to its parent, never through a link; `top` itself is
/// created as named. False with errno set.
bool CreateFolders(const std::string& top, std::string_view relative) {
  std::error_code ignored;
  std::filesystem::create_directories(top, ignored);
  platform::FolderHandle folder = platform::FolderHandle::OpenNamed(top);
  while (folder.valid() && !relative.empty()) {
    const std::size_t slash = relative.find('/');
    const std::string name(relative.substr(0, slash));
    relative.remove_prefix(slash == std::string_view::npos ? relative.size() : slash + 1);
    if (::mkdirat(folder.fd(), name.c_str(), 0777) != 0 && errno != EEXIST) return false;
    folder = folder.OpenChild(name);
  }
  return folder.valid();
}

/// Runs one step that passed its check.
class StepRunner {
 public:
  StepRunner(const ResolveRequest& request, const ExecuteOptions& options, ResolveTools tools)
      : request_(request), options_(options), tools_(tools), dryNames_(tools.files) {}

  /// Acts on `file` (member `index` of `group`), keeping `keeper` (none for a
  /// last copy); fills in the outcome, where it went and the bytes freed.
  void Act(GroupPlan& group, std::size_t index, std::optional<std::size_t> keeper, StepResult& result) {
    const PlannedFile& planned = group.files[index];
    const platform::ScannedFile file{planned.file.path, planned.file.record};
    result.bytes = planned.file.record.stamp.size;
    switch (request_.method) {
      case ResolveMethod::Trash:
        if (!options_.dryRun && !tools_.trash.MoveToTrash(file, &result.to)) Fail(result);
        return;
      case ResolveMethod::Delete:
        if (!options_.dryRun && !tools_.files.RemoveFile(file)) Fail(result);
        return;
      case ResolveMethod::Move: return Move(planned, file, result);
      case ResolveMethod::Hardlink:
      case ResolveMethod::Reflink: {
        PlannedFile& kept = group.files[*keeper];
        const platform::ScannedFile keeperFile{kept.file.path, kept.file.record};
        const LinkOutcome link = request_.method == ResolveMethod::Hardlink
                                     ? ReplaceWithHardLink(file, keeperFile, options_.dryRun)
                                     : ShareExtents(file, keeperFile, options_.dryRun);
        // A new link changes the keeper's ctime: the later checks must not
        // take that for a change.
        if (link.keeperNow) kept.file.record.stamp = *link.keeperNow;
        result.bytes = link.bytesFreed;
        if (link.refused) {
          Skip(result, FromRefusal(*link.refused));
        } else if (!link.done) {
          result.outcome = StepOutcome::Failed;
          result.reason = link.error;
        }
        return;
      }
    }
  }

  void Skip(StepResult& result, ResolveSkip skip) const {
    result.outcome = StepOutcome::Skipped;
    result.skip = skip;
    result.reason = SkipText(skip, request_.fromList);
    result.bytes = 0;
  }

 private:
  void Move(const PlannedFile& planned, const platform::ScannedFile& file, StepResult& result) {
    const std::string& relative = planned.moveRelative;
    const std::string folderPart = paths::GetFolderPart(relative);
    if (!options_.dryRun && !CreateFolders(request_.moveTo, folderPart)) return Fail(result);
    platform::NullYielder yielder;
    platform::FileOperations& names = options_.dryRun ? static_cast<platform::FileOperations&>(dryNames_) : tools_.files;
    result.to = UniqueTargetPath(names, yielder, request_.moveTo + relative);
    if (result.to.empty()) {
      result.outcome = StepOutcome::Failed;
      result.reason = "no free name in the target folder";
      return;
    }
    if (options_.dryRun) {
      dryNames_.Take(result.to);
      return;
    }
    if (!tools_.files.MoveFile(file, result.to)) Fail(result);
  }

  /// An operation that returned false: a file found changed or gone at the
  /// moment of its act is a skip; anything else a failure.
  void Fail(StepResult& result) const {
    const int error = errno;
    if (error == ESTALE) return Skip(result, ResolveSkip::ChangedSinceScan);
    if (error == ENOENT) return Skip(result, ResolveSkip::NoLongerThere);
    result.outcome = StepOutcome::Failed;
    result.reason = error != 0 ? std::strerror(error) : "it could not be done";
    result.to.clear();
    result.bytes = 0;
  }

  const ResolveRequest& request_;
  const ExecuteOptions& options_;
  ResolveTools tools_;
  DryRunNames dryNames_;
};

bool LinkMethod(ResolveMethod method) {
  return method == ResolveMethod::Hardlink || method == ResolveMethod::Reflink;
}

}  // namespace

std::string_view MethodName(ResolveMethod method) {
  switch (method) {
    case ResolveMethod::Trash: return "trash";
    case ResolveMethod::Delete: return "delete";
    case ResolveMethod::Move: return "move";
    case ResolveMethod::Hardlink: return "hardlink";
    case ResolveMethod::Reflink: return "reflink";
  }
  return {};
}

std::string SkipText(ResolveSkip skip, bool fromList) {
  switch (skip) {
    case ResolveSkip::ChangedSinceScan:
      return fromList ? "changed since the list was read" : std::string(SkipReasonText(SkipReason::ChangedSinceScan));
    case ResolveSkip::NoLongerThere: return std::string(SkipReasonText(SkipReason::NoLongerThere));
    case ResolveSkip::LastCopy: return std::string(SkipReasonText(SkipReason::LastCopy));
    case ResolveSkip::SameFile: return "already the same file as the kept one";
    case ResolveSkip::OtherFileSystem: return "on another file system than the kept file";
    case ResolveSkip::OtherOwnerOrMode: return "owner, group or permissions differ from the kept file";
    case ResolveSkip::NoPlaceBelowTarget: return "its path can't be placed below the target folder";
  }
  return {};
}

std::vector<GroupPlan> PlanResolution(const std::vector<ResolveGroup>& groups, const ResolveRequest& request) {
  std::vector<GroupPlan> plan;
  for (const ResolveGroup& group : groups) {
    GroupPlan planned;
    std::vector<const ResolveFile*> candidates;
    std::vector<std::size_t> candidateIndex;
    std::vector<platform::FileIdentity> seen;
    for (const ResolveFile& file : group) {
      PlannedFile entry{file, false, std::nullopt, {}};
      const platform::FileIdentity id = file.record.stamp.id;
      if (!file.record.known()) {
        entry.skip = ResolveSkip::NoLongerThere;
      } else if (std::find(seen.begin(), seen.end(), id) != seen.end()) {
        entry.skip = ResolveSkip::SameFile;  // two names of one file in a list
      } else {
        seen.push_back(id);
        candidates.push_back(&file);
        candidateIndex.push_back(planned.files.size());
      }
      planned.files.push_back(std::move(entry));
    }
    const bool anySkip = candidates.size() < group.size();
    std::optional<std::vector<bool>> keep;
    if (candidates.size() >= 2) keep = Keepers(candidates, request);
    if (!keep) {
      // Nothing to act on: every file stays; only the files already out of
      // reach are worth a line.
      if (!anySkip) continue;
      keep = std::vector<bool>(candidates.size(), true);
    }
    bool keeperSet = false;
    for (std::size_t c = 0; c < candidates.size(); ++c) {
      PlannedFile& entry = planned.files[candidateIndex[c]];
      entry.stays = (*keep)[c];
      if (entry.stays && !keeperSet) {
        planned.keeper = candidateIndex[c];
        keeperSet = true;
      }
    }
    // A group whose every file is gone has no keeper to name.
    if (!keeperSet) planned.keeper = 0;
    for (PlannedFile& entry : planned.files) {
      if (entry.stays || entry.skip || request.method != ResolveMethod::Move) continue;
      const std::optional<std::string> relative = MoveRelative(entry.file, request.fromList);
      if (relative) {
        entry.moveRelative = *relative;
      } else {
        entry.skip = ResolveSkip::NoPlaceBelowTarget;
      }
    }
    plan.push_back(std::move(planned));
  }
  return plan;
}

std::size_t CountSteps(const std::vector<GroupPlan>& plan) {
  std::size_t steps = 0;
  for (const GroupPlan& group : plan) {
    steps += static_cast<std::size_t>(
        std::count_if(group.files.begin(), group.files.end(), [](const PlannedFile& f) { return !f.stays; }));
  }
  return steps;
}

bool ExecutePlan(std::vector<GroupPlan>& plan, const ResolveRequest& request, const ExecuteOptions& options,
                 ResolveTools tools, const std::function<void(const StepResult&)>& onStep) {
  const auto stopped = [&options] { return options.stop != nullptr && options.stop->load(); };
  RemovalChecker checker(tools.files, options.match, [&stopped] { return !stopped(); });
  StepRunner runner(request, options, tools);

  for (GroupPlan& group : plan) {
    std::vector<bool> resolved(group.files.size(), false);
    for (std::size_t i = 0; i < group.files.size(); ++i) {
      const PlannedFile& planned = group.files[i];
      if (planned.stays) continue;
      if (stopped()) return false;
      StepResult result;
      result.path = planned.file.path;
      result.keeper = group.files[group.keeper].file.path;
      if (planned.skip) {
        runner.Skip(result, *planned.skip);
        onStep(result);
        continue;
      }

      std::vector<GroupMember> members;
      for (std::size_t k = 0; k < group.files.size(); ++k) {
        const PlannedFile& member = group.files[k];
        members.push_back({{member.file.path, member.file.record}, !member.stays, static_cast<bool>(resolved[k])});
      }
      const RemovalVerdict verdict = checker.Check(members, i);
      // A comparison cut short proves nothing: this file is left as it is.
      if (stopped()) return false;
      std::optional<std::size_t> keeper = verdict.keeper;
      if (verdict.skip) {
        const bool takeLastCopy =
            *verdict.skip == SkipReason::LastCopy && options.allowLastCopy && !LinkMethod(request.method);
        if (!takeLastCopy) {
          runner.Skip(result, FromCheck(*verdict.skip));
          onStep(result);
          continue;
        }
        result.keeper.clear();
      } else {
        result.keeper = group.files[*keeper].file.path;
      }

      runner.Act(group, i, keeper, result);
      if (result.outcome == StepOutcome::Done) {
        resolved[i] = true;
        if (!options.dryRun && tools.log != nullptr) {
          tools.log->Append({std::string(MethodName(request.method)), result.path, result.to, result.keeper});
        }
      }
      onStep(result);
    }
  }
  return true;
}

}  // namespace veltrix::actions
