/*
 * Decides which rows of one duplicate group stay and which get checked, looking only at each row's
 * KeepCandidate view. MarkGroup starts every row at Leave and marks only unresolved rows.
 * InFolders and LargestPicture each have their own loop, and every other rule goes through Score,
 * where the highest score wins. IsUnderFolder serves InFolders, and one name table serves both
 * ParseKeepRule and KeepRuleName.
 */
#include "results/KeepRules.h"

#include <algorithm>
#include <array>
#include <utility>

namespace veltrix::results {
namespace {

/// Characters, not bytes: a UTF-8 continuation byte does not count.
std::size_t CharacterCount(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so "é", two bytes, counts as one.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

/// The value a rule compares, larger wins; none when the row cannot win.
std::optional<std::int64_t> Score(const KeepCandidate& row, KeepRule rule) {
  switch (rule) {
    // Every row scores the same, so the strict comparison in MarkGroup keeps the first unresolved
    // row.
    case KeepRule::First: return 0;
    case KeepRule::Newest: return row.modifiedNs;
    case KeepRule::Oldest:
      if (!row.modifiedNs) return std::nullopt;
      // The time is negated so the earliest time gives the largest score; a row without a time
      // scores nothing and is never kept.
      return -*row.modifiedNs;
    // Negated so that fewer characters win: "/a/b" scores -4 and beats "/a/bb" at -5.
    case KeepRule::ShortestPath: return -static_cast<std::int64_t>(CharacterCount(row.fullPath));
    case KeepRule::LongestPath: return static_cast<std::int64_t>(CharacterCount(row.fullPath));
    case KeepRule::InFolders:
    case KeepRule::LargestPicture: return std::nullopt;
  }
  return std::nullopt;
}

bool IsInAnyFolder(std::string_view path, const std::vector<std::string>& folders) {
  return std::any_of(folders.begin(), folders.end(),
                     [&](const std::string& folder) { return IsUnderFolder(path, folder); });
}

}  // namespace

std::optional<std::vector<KeepMark>> MarkGroup(std::span<const KeepCandidate> group,
                                               const KeepRequest& request) {
  std::vector<KeepMark> marks(group.size(), KeepMark::Leave);
  const bool anyUnresolved =
      std::any_of(group.begin(), group.end(), [](const KeepCandidate& row) { return !row.resolved; });
  // A fully resolved group returns all Leave rather than nothing, so callers do not treat it as a
  // group without a choice.
  if (!anyUnresolved) return marks;

  if (request.rule == KeepRule::InFolders) {
    bool keptAny = false;
    for (std::size_t i = 0; i < group.size(); ++i) {
      if (group[i].resolved) continue;
      const bool keep = IsInAnyFolder(group[i].fullPath, request.folders);
      // Every unresolved row under any folder is kept, so one group can keep several; with an
      // empty folder list nothing is kept and the group has no choice.
      marks[i] = keep ? KeepMark::Keep : KeepMark::Check;
      keptAny |= keep;
    }
    if (!keptAny) return std::nullopt;
    return marks;
  }

  if (request.rule == KeepRule::LargestPicture) {
    std::optional<std::size_t> largest;
    const auto larger = [](const KeepCandidate& a, const KeepCandidate& b) {
      if (a.pixels != b.pixels) return a.pixels > b.pixels;
      if (a.sizeBytes != b.sizeBytes) return a.sizeBytes > b.sizeBytes;
      return a.fullPath < b.fullPath;
    };
    for (std::size_t i = 0; i < group.size(); ++i) {
      if (group[i].resolved) continue;
      marks[i] = KeepMark::Check;
      // Rows with 0 pixels are checked but never chosen; if no row has pixels, the group has no
      // choice.
      if (group[i].pixels > 0 && (!largest || larger(group[i], group[*largest]))) largest = i;
    }
    if (!largest) return std::nullopt;
    marks[*largest] = KeepMark::Keep;
    return marks;
  }

  std::optional<std::size_t> best;
  // Read only once best is set, so its starting value never decides anything.
  std::int64_t bestScore = 0;
  for (std::size_t i = 0; i < group.size(); ++i) {
    if (group[i].resolved) continue;
    marks[i] = KeepMark::Check;
    const std::optional<std::int64_t> score = Score(group[i], request.rule);
    // Strictly better only, so a tie stays with the earlier row.
    if (score && (!best || *score > bestScore)) {
      best = i;
      bestScore = *score;
    }
  }
  if (!best) return std::nullopt;
  marks[*best] = KeepMark::Keep;
  return marks;
}

bool IsUnderFolder(std::string_view path, std::string_view folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  if (folder.empty()) return false;
  if (folder == "/") return path.size() > 1 && path.front() == '/';
  // The separator required right after the prefix enforces whole components, and the extra byte
  // means a folder is not under itself: "/a/b/" against "/a/b" is false.
  return path.size() > folder.size() + 1 && path.starts_with(folder) && path[folder.size()] == '/';
}

namespace {
constexpr std::array<std::pair<std::string_view, KeepRule>, 5> kKeepRuleNames{{
    {"first", KeepRule::First},
    {"newest", KeepRule::Newest},
    {"oldest", KeepRule::Oldest},
    {"shortest-path", KeepRule::ShortestPath},
    {"longest-path", KeepRule::LongestPath},
}};
}  // namespace

std::optional<KeepRule> ParseKeepRule(std::string_view name) {
  for (const auto& [text, rule] : kKeepRuleNames) {
    if (text == name) return rule;
  }
  return std::nullopt;
}

std::string_view KeepRuleName(KeepRule rule) {
  for (const auto& [text, named] : kKeepRuleNames) {
    if (named == rule) return text;
  }
  // Rules missing from the table: LargestPicture, and the one remaining rule, InFolders, which is
  // named "keep-in".
  return rule == KeepRule::LargestPicture ? "largest-picture" : "keep-in";
}

}  // namespace veltrix::results
