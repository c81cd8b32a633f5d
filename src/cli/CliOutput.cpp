#include "cli/CliOutput.h"

#include <nlohmann/json.hpp>

#include "cli/KeepOrder.h"
#include "cli/LeftOut.h"
#include "platform/Yielder.h"
#include "results/DuplicateListFormats.h"
#include "results/ListBuilder.h"
#include "results/MatchText.h"
#include "results/Step3Surface.h"

namespace veltrix::cli {
namespace {

std::string JsonDocument(const std::vector<results::ResultRow>& rows, const scan::ScanOutcome& outcome) {
  const scan::ScanProgress& p = outcome.progress;
  // "schema" first, so a reader can tell the layout before the groups.
  const nlohmann::ordered_json document = {
      {"schema", kJsonSchema},
      {"accuracy", results::AccuracyName(outcome.accuracy)},
      {"groups", results::DuplicateListJsonGroups(rows)},
      {"counters",
       {{"files_scanned", p.filesScanned},
        {"duplicates", p.duplicates},
        {"space_used", p.spaceUsed},
        {"groups", p.groups},
        {"total_files", p.totalFiles},
        {"elapsed_seconds", p.elapsedSeconds},
        {"left_out", LeftOutJson(outcome.leftOut)}}},
      {"truncated", outcome.walkEnd == scan::WalkEnd::MaxResults || outcome.walkEnd == scan::WalkEnd::TableFull},
      {"aborted", outcome.end == scan::ScanEnd::Aborted},
  };
  // Every text in the document is valid UTF-8 (see PathJsonFields).
  return document.dump(2) + "\n";
}

}  // namespace

std::vector<results::ResultRow> DuplicateRows(const scan::DuplicateTable& duplicates,
                                              const std::vector<std::string>& searchFolders) {
  results::ResultList rows;
  results::HeadlessStep3Surface surface;
  platform::NullYielder yielder;
  results::CreateResultList(duplicates, {rows, surface, yielder, {}}, {});
  std::vector<results::ResultRow> ordered = rows.rows();
  OrderBySearchFolder(ordered, searchFolders);
  return ordered;
}

ListOutput DuplicateListOutput(const scan::DuplicateTable& duplicates, const std::vector<std::string>& searchFolders,
                               const scan::ScanOutcome& outcome, ListFormat format) {
  const std::vector<results::ResultRow> rows = DuplicateRows(duplicates, searchFolders);
  ListOutput output;
  switch (format) {
    case ListFormat::Json:
      output.text = JsonDocument(rows, outcome);
      break;
    case ListFormat::NullSeparated:
      output.text = results::DuplicateListNullSeparated(rows);
      break;
    case ListFormat::Text: {
      results::DuplicateListTextWriter writer("\n");
      for (const results::ResultRow& row : rows) writer.Append(row);
      output.text = writer.text();
      if (!output.text.empty()) output.text += "\n";
      output.quotedNames = writer.quotedAny();
      break;
    }
  }
  return output;
}

}  // namespace veltrix::cli
