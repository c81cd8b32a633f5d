/*
 * Writes the duplicate groups through a ListSink in one of three layouts (JSON, text or
 * NUL-separated), with each group's rows reordered by OrderBySearchFolder against the search
 * folders. WriteDuplicateList picks the layout. Each writer walks the groups with
 * ForEachOrderedGroup and hands the sink one group's output at a time, and JSON adds a head before
 * the groups and a tail after them. DuplicateRows instead builds the whole ordered row list at
 * once, and PrintCacheFigures reads the content cache's figures and prints them without a scan.
 */
#include "cli/CliOutput.h"

#include <cstdio>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "cache/ContentStore.h"
#include "cli/KeepOrder.h"
#include "cli/LeftOut.h"
#include "paths/PathHelpers.h"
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
      {"files_read", p.filesRead},
      {"cache_hits", outcome.cache.hits},
      {"cache_misses", outcome.cache.misses},
      {"left_out", LeftOutJson(outcome.leftOut)},
  };
  // truncated is true when the walk stopped at MaxResults or TableFull; aborted is true when the
  // scan ended as Aborted.
  return {{"counters", counters},
          {"truncated", outcome.walkEnd == scan::WalkEnd::MaxResults || outcome.walkEnd == scan::WalkEnd::TableFull},
          {"aborted", outcome.end == scan::ScanEnd::Aborted}};
}

/// Each group's rows in the command line's order, one group at a time.
void ForEachOrderedGroup(const scan::DuplicateTable& duplicates, const std::vector<std::string>& searchFolders,
                         const std::function<void(const std::vector<results::ResultRow>&)>& take) {
  results::ForEachGroupRows(duplicates, [&](const std::vector<results::ResultRow>& rows) {
    // The rows are copied so they can be reordered without touching the order ForEachGroupRows
    // gives.
    std::vector<results::ResultRow> ordered = rows;
    OrderBySearchFolder(ordered, searchFolders);
    take(ordered);
  });
}

void WriteJson(const scan::DuplicateTable& duplicates, const std::vector<std::string>& searchFolders,
               const scan::ScanOutcome& outcome, const ListSink& sink) {
  sink(results::JsonListHead(JsonHeadFields(outcome)));
  // first stays true until a group is written; JsonListGroup gets it with each group, and
  // JsonListTail gets !first, which says whether any group was written.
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
  // The writer accumulates text, and TakeText after each group hands the sink one group at a time.
  // A final "\n" follows only when at least one group was written, and the result says whether the
  // writer quoted any path.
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

// Builds the full result list with a headless surface and a yielder that does nothing, then orders
// the whole row list by search folder and returns it.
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
  // Only the text layout can return true; JSON and NUL-separated give false, as does a format
  // value outside the three cases.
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

int PrintCacheFigures() {
  const std::string path = cache::ContentStore::DefaultPath();
  // An empty default path means there is no data folder: exit code 1, with nothing on stdout.
  if (path.empty()) {
    std::fputs("veltrix-cli: there is no data folder, so there is no content cache\n", stderr);
    return 1;
  }
  std::string error;
  const auto figures = cache::ContentStore::ReadFigures(path, error);
  if (!figures) {
    std::fprintf(stderr, "veltrix-cli: cannot read the content cache %s\n", error.c_str());
    return 1;
  }
  std::string text = fmt::format("Content cache: {}\n", paths::DisplayPath(path));
  text += fmt::format("Entries: {} files in {} folders\n", figures->entries, figures->folders);
  text += fmt::format("Size on disk: {} bytes\n", figures->bytesOnDisk);
  // A lastScanSeconds of 0 is read as no scan saved, so the hit and miss figures are left out.
  if (figures->lastScanSeconds == 0) {
    text += "Last scan: none saved yet\n";
  } else {
    text += fmt::format("Last scan: {} hits, {} misses\n", figures->lastHits, figures->lastMisses);
  }
  std::fputs(text.c_str(), stdout);
  return 0;
}

}  // namespace veltrix::cli
