#include "cli/CliOutput.h"

#include <nlohmann/json.hpp>

#include "platform/Yielder.h"
#include "results/DuplicateListFormats.h"
#include "results/ListBuilder.h"
#include "results/MatchText.h"
#include "results/Step3Surface.h"

namespace veltrix::cli {
namespace {

std::string JsonDocument(const std::vector<results::ResultRow>& rows, const scan::ScanOutcome& outcome) {
  const scan::ScanProgress& p = outcome.progress;
  const nlohmann::json document = {
      {"accuracy", results::AccuracyName(outcome.accuracy)},
      {"groups", results::DuplicateListJsonGroups(rows)},
      {"counters",
       {{"files_scanned", p.filesScanned},
        {"duplicates", p.duplicates},
        {"space_used", p.spaceUsed},
        {"groups", p.groups},
        {"total_files", p.totalFiles},
        {"elapsed_seconds", p.elapsedSeconds}}},
      {"aborted", outcome.end == scan::ScanEnd::Aborted},
  };
  // Every text in the document is valid UTF-8 (see PathJsonFields).
  return document.dump(2) + "\n";
}

}  // namespace

std::vector<results::ResultRow> DuplicateRows(const scan::DuplicateTable& duplicates) {
  results::ResultList rows;
  results::RecordingStep3Surface surface;
  platform::NullYielder yielder;
  results::CreateResultList(duplicates, {rows, surface, yielder, {}}, {});
  return rows.rows();
}

ListOutput DuplicateListOutput(const scan::DuplicateTable& duplicates,
                               const scan::ScanOutcome& outcome, ListFormat format) {
  const std::vector<results::ResultRow> rows = DuplicateRows(duplicates);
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
