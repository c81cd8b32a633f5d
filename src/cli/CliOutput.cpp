#include "cli/CliOutput.h"

#include <nlohmann/json.hpp>

#include "platform/Yielder.h"
#include "results/DuplicateListFormats.h"
#include "results/ListBuilder.h"
#include "results/MatchText.h"
#include "results/Step3Surface.h"

namespace veltrix::cli {
namespace {

/// What the JSON list knows before the first group.
results::JsonFields JsonHeadFields(const scan::ScanOutcome& outcome) {
  return {{"accuracy", results::AccuracyName(outcome.accuracy)}};
}

/// What the JSON list knows only when every group is written.
results::JsonFields JsonTailFields(const scan::ScanOutcome& outcome) {
  const scan::ScanProgress& p = outcome.progress;
  const nlohmann::json counters = {
      {"files_scanned", p.filesScanned},
      {"duplicates", p.duplicates},
      {"space_used", p.spaceUsed},
      {"groups", p.groups},
      {"total_files", p.totalFiles},
      {"elapsed_seconds", p.elapsedSeconds},
  };
  return {{"counters", counters}, {"aborted", outcome.end == scan::ScanEnd::Aborted}};
}

void WriteJson(const scan::DuplicateTable& duplicates, const scan::ScanOutcome& outcome,
               const ListSink& sink) {
  sink(results::JsonListHead(JsonHeadFields(outcome)));
  bool first = true;
  // Every text in the document is valid UTF-8 (see PathJsonFields).
  results::ForEachGroupRows(duplicates, [&](const std::vector<results::ResultRow>& rows) {
    sink(results::JsonListGroup(rows, first));
    first = false;
  });
  sink(results::JsonListTail(!first, JsonTailFields(outcome)));
}

bool WriteText(const scan::DuplicateTable& duplicates, const ListSink& sink) {
  results::DuplicateListTextWriter writer("\n");
  bool any = false;
  results::ForEachGroupRows(duplicates, [&](const std::vector<results::ResultRow>& rows) {
    for (const results::ResultRow& row : rows) writer.Append(row);
    sink(writer.TakeText());
    any = true;
  });
  if (any) sink("\n");
  return writer.quotedAny();
}

void WriteNullSeparated(const scan::DuplicateTable& duplicates, const ListSink& sink) {
  results::ForEachGroupRows(duplicates, [&](const std::vector<results::ResultRow>& rows) {
    sink(results::DuplicateListNullSeparated(rows));
  });
}

}  // namespace

std::vector<results::ResultRow> DuplicateRows(const scan::DuplicateTable& duplicates) {
  results::ResultList rows;
  results::RecordingStep3Surface surface;
  platform::NullYielder yielder;
  results::CreateResultList(duplicates, {rows, surface, yielder, {}}, {});
  return rows.rows();
}

bool WriteDuplicateList(const scan::DuplicateTable& duplicates, const scan::ScanOutcome& outcome,
                        ListFormat format, const ListSink& sink) {
  switch (format) {
    case ListFormat::Json:
      WriteJson(duplicates, outcome, sink);
      return false;
    case ListFormat::NullSeparated:
      WriteNullSeparated(duplicates, sink);
      return false;
    case ListFormat::Text:
      return WriteText(duplicates, sink);
  }
  return false;
}

}  // namespace veltrix::cli
