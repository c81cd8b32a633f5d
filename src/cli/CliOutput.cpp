#include "cli/CliOutput.h"

#include <nlohmann/json.hpp>

#include "actions/ExportList.h"
#include "platform/Yielder.h"
#include "results/ListBuilder.h"
#include "results/ResultRow.h"
#include "results/Step3Surface.h"

namespace veltrix::cli {
namespace {

/// The rows as the window lists them: groups by number, files by folder, then name.
std::vector<results::ResultRow> ListRows(const scan::DuplicateTable& duplicates) {
  results::ResultList rows;
  results::RecordingStep3Surface surface;
  platform::NullYielder yielder;
  results::CreateResultList(duplicates, {rows, surface, yielder, {}}, {});
  return rows.rows();
}

}  // namespace

std::string DuplicateListText(const scan::DuplicateTable& duplicates) {
  std::string text = actions::BuildDuplicateListText(ListRows(duplicates), "\n");
  if (!text.empty()) text += "\n";
  return text;
}

std::string DuplicateListJson(const scan::DuplicateTable& duplicates,
                              const scan::ScanOutcome& outcome) {
  nlohmann::json groups = nlohmann::json::array();
  for (const results::ResultRow& row : ListRows(duplicates)) {
    if (groups.empty() || groups.back()["group"] != row.group) {
      groups.push_back({{"group", row.group}, {"size", row.sizeBytes}, {"files", nlohmann::json::array()}});
    }
    groups.back()["files"].push_back(row.fullPath);
  }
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
