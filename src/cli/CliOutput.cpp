#include "cli/CliOutput.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "paths/Formatters.h"
#include "paths/PathHelpers.h"

namespace veltrix::cli {
namespace {

struct Member {
  std::string folder;
  std::string name;
  const scan::DuplicateEntry* entry;
};

/// Calls `visit(groupEntries)` for each group, members in folder, then name order.
template <typename Visit>
void ForEachGroup(const scan::DuplicateTable& duplicates, Visit&& visit) {
  const auto& entries = duplicates.entries();
  for (std::size_t begin = 0; begin < entries.size();) {
    std::size_t end = begin + 1;
    while (end < entries.size() && entries[end].group == entries[begin].group) ++end;
    std::vector<Member> members;
    for (std::size_t k = begin; k < end; ++k) {
      members.push_back({paths::GetFolderPart(entries[k].path), paths::GetFileNamePart(entries[k].path),
                         &entries[k]});
    }
    std::stable_sort(members.begin(), members.end(), [](const Member& a, const Member& b) {
      if (a.folder != b.folder) return a.folder < b.folder;
      return a.name < b.name;
    });
    visit(members);
    begin = end;
  }
}

}  // namespace

std::string DuplicateListText(const scan::DuplicateTable& duplicates) {
  std::string text;
  ForEachGroup(duplicates, [&](const std::vector<Member>& members) {
    const scan::DuplicateEntry& first = *members.front().entry;
    text += first.group == 0 ? "\n" : "\n\n";
    text += "Duplicate Group: " + std::to_string(first.group) +
            ";     File size: " + paths::FormatSize(first.size) + "\n";
    for (std::size_t k = 0; k < members.size(); ++k) {
      text += "    " + members[k].entry->path;
      if (k + 1 < members.size()) text += "\n";
    }
  });
  if (!text.empty()) text += "\n";
  return text;
}

std::string DuplicateListJson(const scan::DuplicateTable& duplicates,
                              const scan::ScanOutcome& outcome) {
  nlohmann::json groups = nlohmann::json::array();
  ForEachGroup(duplicates, [&](const std::vector<Member>& members) {
    nlohmann::json files = nlohmann::json::array();
    for (const Member& member : members) files.push_back(member.entry->path);
    groups.push_back({{"group", members.front().entry->group},
                      {"size", members.front().entry->size},
                      {"files", std::move(files)}});
  });
  const scan::ScanProgress& p = outcome.progress;
  nlohmann::json document = {
      {"groups", std::move(groups)},
      {"counters",
       {{"files_scanned", p.filesScanned},
        {"duplicates", p.duplicates},
        {"space_used", p.spaceUsed},
        {"groups", p.groups},
        {"total_files", p.totalFiles},
        {"elapsed_seconds", p.elapsedSeconds}}},
      {"aborted", outcome.end == scan::ScanEnd::Aborted},
  };
  return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace veltrix::cli
