/*
 * Sums up what the scan's filters left out, as one stderr line that names only the non-zero counts
 * and the options that take those files in, and as a JSON object that lists every count.
 */
#include "cli/LeftOut.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <vector>

namespace veltrix::cli {

std::string LeftOutLine(const scan::LeftOutCounts& counts) {
  struct Item {
    std::int64_t count;
    const char* one;
    const char* many;
    const char* option;  // the option that takes these in, if any
  };
  // The order of the items is the order of the line. Both hidden kinds point to "--hidden".
  const Item items[] = {
      {counts.hiddenFiles, "hidden file", "hidden files", "--hidden"},
      {counts.hiddenFolders, "hidden folder", "hidden folders", "--hidden"},
      {counts.readOnlyFiles, "read-only file", "read-only files", "--read-only"},
      {counts.emptyFiles, "empty file", "empty files", "--zero-byte"},
      {counts.smallerFiles, "file smaller than --min-size", "files smaller than --min-size", nullptr},
      {counts.largerFiles, "file larger than --max-size", "files larger than --max-size", nullptr},
      {counts.unmatchedNames, "file not matching --name", "files not matching --name", nullptr},
      {counts.excludedNames, "file matching --exclude-name", "files matching --exclude-name", nullptr},
      {counts.otherFileSystems, "folder on another file system", "folders on other file systems", nullptr},
  };
  std::string named;
  std::vector<std::string> options;
  for (const Item& item : items) {
    if (item.count == 0) continue;
    if (!named.empty()) named += ", ";
    // A count of exactly 1 takes the singular: "1 empty file", "3 empty files".
    named += fmt::format("{} {}", item.count, item.count == 1 ? item.one : item.many);
    // Only an option equal to the one before it is skipped. That is enough because the two
    // "--hidden" items sit next to each other: 2 hidden files and 1 hidden folder give "(see
    // --hidden)".
    if (item.option != nullptr && (options.empty() || options.back() != item.option)) options.push_back(item.option);
  }
  if (named.empty()) return {};
  std::string line = "Left out: " + named;
  // When no named item has an option, the "(see ...)" part is left out: "Left out: 4 files smaller
  // than --min-size\n".
  if (!options.empty()) line += fmt::format(" (see {})", fmt::join(options, ", "));
  return line + "\n";
}

nlohmann::ordered_json LeftOutJson(const scan::LeftOutCounts& counts) {
  // ordered_json keeps the keys in the order written here.
  return {
      {"hidden_files", counts.hiddenFiles},
      {"hidden_folders", counts.hiddenFolders},
      {"read_only_files", counts.readOnlyFiles},
      {"empty_files", counts.emptyFiles},
      {"smaller_than_min_size", counts.smallerFiles},
      {"larger_than_max_size", counts.largerFiles},
      {"not_matching_name", counts.unmatchedNames},
      {"matching_exclude_name", counts.excludedNames},
      {"folders_on_other_file_systems", counts.otherFileSystems},
  };
}

}  // namespace veltrix::cli
