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

/// What the JSON list knows before the first group: "schema" first, so a
/// reader can tell the layout before the groups.
results::JsonFields JsonHeadFields(const scan::ScanOutcome& outcome) {
  return {{"schema", kJsonSchema}, {"accuracy", results::AccuracyName(outcome.accuracy)}};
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
      {"left_out", LeftOutJson(outcome.leftOut)},
  };
  return {{"counters", counters},
          {"truncated", outcome.walkEnd == scan::WalkEnd::MaxResults || outcome.walkEnd == scan::WalkEnd::TableFull},
          {"aborted", outcome.end == scan::ScanEnd::Aborted}};
}

/// Each group's rows in the command line's order, one group at a time.
void ForEachOrderedGroup(const scan::DuplicateTable& duplicates, const std::vector<std::string>& searchFolders,
                         const std::function<void(const std::vector<results::ResultRow>&)>& take) {
  results::ForEachGroupRows(duplicates, [&](const std::vector<results::ResultRow>& rows) {
    std::vector<results::ResultRow> ordered = rows;
    OrderBySearchFolder(ordered, searchFolders);
    take(ordered);
  });
}

void WriteJson(const scan::DuplicateTable& duplicates, const std::vector<std::string>& searchFolders,
               const scan::ScanOutcome& outcome, const ListSink& sink) {
  sink(results::JsonListHead(JsonHeadFields(outcome)));
  bool first = true;
  // Every text in the document is valid UTF-8 (see PathJsonFields).
  ForEachOrderedGroup(duplicates, searchFolders, [&](const std::vector<results::ResultRow>& rows) {
    sink(results::JsonListGroup(rows, first));
    first = false;
  });
  sink(results::JsonListTail(!first, JsonTailFields(outcome)));
}

bool WriteText(const scan::DuplicateTable& duplicates, const std::vector<std::string>& searchFolders,
               const ListSink& sink) {
  results::DuplicateListTextWriter writer("\n");
  bool any = false;
  ForEachOrderedGroup(duplicates, searchFolders, [&](const std::vector<results::ResultRow>& rows) {
    for (const results::ResultRow& row : rows) writer.Append(row);
    sink(writer.TakeText());
    any = true;
  });
  if (any) sink("\n");
  return writer.quotedAny();
}

void WriteNullSeparated(const scan::DuplicateTable& duplicates, const std::vector<std::string>& searchFolders,
                        const ListSink& sink) {
  ForEachOrderedGroup(duplicates, searchFolders, [&](const std::vector<results::ResultRow>& rows) {
    sink(results::DuplicateListNullSeparated(rows));
  });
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

bool WriteDuplicateList(const scan::DuplicateTable& duplicates, const std::vector<std::string>& searchFolders,
                        const scan::ScanOutcome& outcome, ListFormat format, const ListSink& sink) {
  switch (format) {
    case ListFormat::Json:
      WriteJson(duplicates, searchFolders, outcome, sink);
      return false;
    case ListFormat::NullSeparated:
      WriteNullSeparated(duplicates, searchFolders, sink);
      return false;
    case ListFormat::Text:
      return WriteText(duplicates, searchFolders, sink);
  }
  return false;
}

}  // namespace veltrix::cli
