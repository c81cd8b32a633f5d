/*
 * Turns duplicate groups into per-file plans without touching the disk. PlanResolution first sets
 * aside files whose record is unknown and second names of a file already seen. It then asks
 * Keepers which of the remaining files stay under the request's rule and records the first file
 * that stays as the group's keeper. For a move, it works out each leaving file's path below the
 * target through MoveRelative. ReferencePicture picks the similar-pictures reference from the
 * planned files, and CountSteps totals the files that do not stay, skipped ones included.
 */
#include "actions/ResolvePlan.h"

#include <algorithm>

#include "paths/PathHelpers.h"

namespace veltrix::actions {
namespace {

/// The path of `file` below the move's target folder: below its search
/// folder, or (from a list) its whole path. Nothing when a part of it is not
/// a plain name.
std::optional<std::string> MoveRelative(const ResolveFile& file, bool fromList) {
  // From a scan, the first rootLength bytes (the search folder, clamped to the path's length) are
  // cut; from a list, the whole path is kept. Example: "/data/x/y.jpg" with rootLength 5 gives
  // "/x/y.jpg", then "x/y.jpg" once the leading slashes go.
  std::string_view relative = file.path;
  if (!fromList) relative.remove_prefix(std::min<std::size_t>(file.record.rootLength, relative.size()));
  while (!relative.empty() && relative.front() == '/') relative.remove_prefix(1);
  std::string_view rest = relative;
  // Each slash-separated part, the last one included, must pass paths::IsBareName; for "x/y.jpg"
  // that is "x" and then "y.jpg".
  while (true) {
    const std::size_t slash = rest.find('/');
    if (!paths::IsBareName(rest.substr(0, slash))) return std::nullopt;
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return std::string(relative);
}

/// Which members the keep-rules keep; nothing when the group is left alone.
std::optional<std::vector<bool>> Keepers(const std::vector<const ResolveFile*>& files,
                                         const ResolveRequest& request) {
  std::vector<results::KeepCandidate> candidates;
  for (const ResolveFile* file : files) {
    candidates.push_back({file->path, false, file->record.stamp.mtimeNs, file->pixels, file->record.stamp.size});
  }
  std::optional<std::vector<results::KeepMark>> marks;
  // Similar pictures use the largest-picture rule alone: when it marks nothing, the group is left
  // alone, with no fallback to `keep`.
  if (request.similarPictures) {
    marks = results::MarkGroup(candidates, {results::KeepRule::LargestPicture, {}});
  } else if (!request.keepIn.empty()) {
    marks = results::MarkGroup(candidates, {results::KeepRule::InFolders, request.keepIn});
  }
  // Reached when --keep-in was not given, or when the in-folders rule returned nothing: the
  // request's own keep-rule then decides.
  if (!marks && !request.similarPictures) marks = results::MarkGroup(candidates, {request.keep, {}});
  if (!marks) return std::nullopt;
  std::vector<bool> keep;
  for (const results::KeepMark mark : *marks) keep.push_back(mark == results::KeepMark::Keep);
  // A group in which every member stays has nothing to act on, so it counts as left alone.
  if (std::all_of(keep.begin(), keep.end(), [](bool k) { return k; })) return std::nullopt;
  return keep;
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

std::vector<GroupPlan> PlanResolution(const std::vector<ResolveGroup>& groups, const ResolveRequest& request) {
  std::vector<GroupPlan> plan;
  for (const ResolveGroup& group : groups) {
    GroupPlan planned;
    std::vector<const ResolveFile*> candidates;
    std::vector<std::size_t> candidateIndex;
    std::vector<platform::FileIdentity> seen;
    for (const ResolveFile& file : group) {
      PlannedFile entry{file, false, std::nullopt, {}, std::nullopt};
      const platform::FileIdentity id = file.record.stamp.id;
      // An unknown record means the file is no longer there; a repeated identity is a second name
      // for a file already taken. Either way the entry is skipped, is never a candidate and so can
      // never be the keeper.
      if (!file.record.known()) {
        entry.skip = StayReason::NoLongerThere;
      } else if (std::find(seen.begin(), seen.end(), id) != seen.end()) {
        entry.skip = StayReason::SameFile;  // two names of one file in a list
      } else {
        seen.push_back(id);
        candidates.push_back(&file);
        candidateIndex.push_back(planned.files.size());
      }
      planned.files.push_back(std::move(entry));
    }
    // Fewer candidates than members means at least one entry was skipped above.
    const bool anySkip = candidates.size() < group.size();
    std::optional<std::vector<bool>> keep;
    // A single candidate has nothing to be a duplicate of, so it gets no marks.
    if (candidates.size() >= 2) keep = Keepers(candidates, request);
    if (!keep) {
      // Nothing to act on: every file stays; only the files already out of
      // reach are worth a line.
      if (!anySkip) continue;
      // Otherwise every candidate stays and the group is still planned, so its skipped entries get
      // reported. An empty group ends at the continue above (no candidates, no skips), which is
      // why group.front() below is never reached for one.
      keep = std::vector<bool>(candidates.size(), true);
    }
    bool keeperSet = false;
    for (std::size_t c = 0; c < candidates.size(); ++c) {
      PlannedFile& entry = planned.files[candidateIndex[c]];
      entry.stays = (*keep)[c];
      // keeper indexes planned.files, not candidates: with entries [gone, A, B] and A kept, keeper
      // is 1.
      if (entry.stays && !keeperSet) {
        planned.keeper = candidateIndex[c];
        keeperSet = true;
      }
    }
    // A group whose every file is gone has no keeper to name.
    if (!keeperSet) planned.keeper = 0;
    if (request.similarPictures) planned.reference = ReferencePicture(planned.files);
    for (PlannedFile& entry : planned.files) {
      // Only a leaving file that no earlier check skipped gets a move path; one whose path has no
      // place below the target is skipped instead of moved.
      if (entry.stays || entry.skip || request.method != ResolveMethod::Move) continue;
      const std::optional<std::string> relative = MoveRelative(entry.file, request.fromList);
      if (relative) {
        entry.moveRelative = *relative;
      } else {
        entry.skip = StayReason::NoPlaceBelowTarget;
      }
    }
    planned.match = group.front().match;
    plan.push_back(std::move(planned));
  }
  return plan;
}

// Files without a positive pixel count are passed over. Example: A with 12,000,000 pixels and 3
// MB, B with the same pixels and 4 MB: B wins on size; with equal sizes too, the path earlier in
// byte order wins.
std::optional<std::size_t> ReferencePicture(const std::vector<PlannedFile>& files) {
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const ResolveFile& file = files[i].file;
    if (file.pixels <= 0) continue;
    if (!best) {
      best = i;
      continue;
    }
    const ResolveFile& leader = files[*best].file;
    if (file.pixels != leader.pixels) {
      if (file.pixels > leader.pixels) best = i;
    } else if (file.record.stamp.size != leader.record.stamp.size) {
      if (file.record.stamp.size > leader.record.stamp.size) best = i;
    } else if (file.path < leader.path) {
      best = i;
    }
  }
  return best;
}

// Every entry that does not stay counts, so skipped entries are steps too.
std::size_t CountSteps(const std::vector<GroupPlan>& plan) {
  std::size_t steps = 0;
  for (const GroupPlan& group : plan) {
    steps += static_cast<std::size_t>(
        std::count_if(group.files.begin(), group.files.end(), [](const PlannedFile& f) { return !f.stays; }));
  }
  return steps;
}

}  // namespace veltrix::actions
