/*
 * Writes the similar-picture groups. ForEachPictureGroup turns each run of entries with the same
 * group number into ResultRows, splitting each path at its last "/". It hands the rows out one
 * group at a time, reusing one vector. WritePictureList formats each group for the sink as it
 * arrives: null-separated, text through one DuplicateListTextWriter, or JSON as a head, one
 * indented object per group, and a tail holding the counters.
 */
#include "cli/PictureList.h"

#include <nlohmann/json.hpp>

#include "cli/LeftOut.h"
#include "paths/Formatters.h"
#include "results/DuplicateListFormats.h"

namespace veltrix::cli {

void ForEachPictureGroup(const scan::DuplicateTable& duplicates,
                         const std::function<void(const std::vector<results::ResultRow>&, std::size_t first)>& take) {
  std::vector<results::ResultRow> rows;
  // A group is a run of equal group numbers. Entries of one group that are not adjacent come out
  // as two groups.
  for (std::size_t begin = 0; begin < duplicates.size();) {
    const int group = duplicates[begin].group;
    std::size_t end = begin;
    rows.clear();
    for (; end < duplicates.size() && duplicates[end].group == group; ++end) {
      const scan::DuplicateEntry& entry = duplicates[end];
      results::ResultRow& row = rows.emplace_back();
      const std::size_t slash = entry.path.rfind('/');
      // For example, "/photos/a.jpg" gives "a.jpg" and "/photos/". A path with no slash gives an
      // empty folder.
      row.fileName = slash == std::string::npos ? entry.path : entry.path.substr(slash + 1);
      row.folder = slash == std::string::npos ? std::string() : entry.path.substr(0, slash + 1);
      row.group = group;
      row.sizeBytes = entry.size;
      row.sizeText = paths::FormatSize(entry.size, '.');
      row.fullPath = entry.path;
      row.record = entry.record;
      row.match = entry.match;
      row.picture = entry.picture;
    }
    // rows is cleared and refilled for the next group, so take must not keep a reference past its
    // call.
    take(rows, begin);
    begin = end;
  }
}

namespace {

nlohmann::json PictureCountsJson(const pictures::PictureCounts& counts) {
  return {{"hashed", counts.hashed},           {"from_cache", counts.fromStore},
          {"too_small", counts.tooSmall},      {"too_large", counts.tooLarge},
          {"undecodable", counts.undecodable}, {"unreadable", counts.unreadable}};
}

}  // namespace

bool WritePictureList(const scan::DuplicateTable& duplicates, const pictures::SimilarPictureStage& stage, const scan::ScanOutcome& outcome,
                      ListFormat format, const ListSink& sink) {
  switch (format) {
    case ListFormat::NullSeparated:
      ForEachPictureGroup(duplicates, [&](const std::vector<results::ResultRow>& rows, std::size_t) {
        sink(results::DuplicateListNullSeparated(rows));
      });
      return false;
    case ListFormat::Text: {
      results::DuplicateListTextWriter writer("\n");
      bool any = false;
      ForEachPictureGroup(duplicates, [&](const std::vector<results::ResultRow>& rows, std::size_t) {
        for (const results::ResultRow& row : rows) writer.Append(row);
        // TakeText empties the writer after each group, so the whole list is never held.
        sink(writer.TakeText());
        any = true;
      });
      // The closing newline is written only when at least one group was written. An empty result
      // writes nothing.
      if (any) sink("\n");
      return writer.quotedAny();
    }
    case ListFormat::Json: break;
  }
  const pictures::SimilarityLevel level = stage.level();
  // The head holds what is known before any group: the schema, the mode, the similarity word and
  // its maximum distance.
  sink(results::JsonListHead({{"schema", kPictureJsonSchema},
                              {"mode", "similar-pictures"},
                              {"similarity", std::string(pictures::LevelWord(level))},
                              {"max_distance", pictures::MaxDistance(level)}}));
  bool first = true;
  ForEachPictureGroup(duplicates, [&](const std::vector<results::ResultRow>& rows, std::size_t) {
    // The same group with each file's picture fields added.
    nlohmann::json group = results::DuplicateListJsonGroups(rows).at(0);
    nlohmann::json& files = group["files"];
    // k is bounded by both sizes, so a mismatch never indexes past either one.
    for (std::size_t k = 0; k < rows.size() && k < files.size(); ++k) {
      files[k]["width"] = rows[k].picture.width;
      files[k]["height"] = rows[k].picture.height;
      files[k]["distance"] = rows[k].picture.distance;
      files[k]["size"] = rows[k].sizeBytes;
    }
    std::string text = group.dump(2);
    std::string indented;
    // Each newline in the 2-space dump gets four more spaces, so the group's inner lines nest
    // under "groups" in the document.
    for (const char c : text) {
      indented.push_back(c);
      if (c == '\n') indented += "    ";
    }
    // first decides whether a comma goes before the group, and then tells JsonListTail whether any
    // group was written.
    sink(std::string(first ? "\n    " : ",\n    ") + indented);
    first = false;
  });
  const scan::ScanProgress& p = outcome.progress;
  const nlohmann::json counters = {
      {"files_scanned", p.filesScanned},  {"duplicates", p.duplicates},
      {"space_used", p.spaceUsed},        {"groups", p.groups},
      {"total_files", p.totalFiles},      {"elapsed_seconds", p.elapsedSeconds},
      {"left_out", LeftOutJson(outcome.leftOut)}, {"pictures", PictureCountsJson(stage.counts())},
  };
  // "truncated" is set when collecting stopped at --max-results or at the table's limit. "aborted"
  // is set when the scan was stopped.
  sink(results::JsonListTail(!first, {{"counters", counters},
                                      {"truncated", outcome.walkEnd == scan::WalkEnd::MaxResults ||
                                                        outcome.walkEnd == scan::WalkEnd::TableFull},
                                      {"aborted", outcome.end == scan::ScanEnd::Aborted}}));
  return false;
}

}  // namespace veltrix::cli
