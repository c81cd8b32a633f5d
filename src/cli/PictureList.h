#pragma once

// The list of similar pictures on the command line: the duplicate list's
// three forms, each group in the order the comparison gave it (the reference
// picture first, then by distance), and in JSON each file's size in pixels
// and its distance to the reference.

#include <vector>

#include "cli/CliOutput.h"
#include "pictures/SimilarPictureStage.h"

namespace veltrix::cli {

/// The layout of the --similar-pictures --json document.
inline constexpr int kPictureJsonSchema = 1;

/// `duplicates` as SimilarPictureStage filled it (each entry's PictureFacts).
/// - Text and NullSeparated: as WriteDuplicateList writes them.
/// - Json: {"schema": 1, "mode": "similar-pictures", "similarity": WORD,
///   "max_distance": T, "groups": [{"group", "size" (the reference's bytes),
///   "files": [{"path", "width", "height", "distance", "size"}, ...]}],
///   "counters": {..., "pictures": {...}}, "truncated", "aborted"}.
/// Returns true when a name had to be written in the $'...' form.
bool WritePictureList(const scan::DuplicateTable& duplicates, const pictures::SimilarPictureStage& stage, const scan::ScanOutcome& outcome,
                      ListFormat format, const ListSink& sink);

/// The groups' rows in the comparison's order, one group at a time, with
/// each row's place in `duplicates`.
void ForEachPictureGroup(const scan::DuplicateTable& duplicates,
                         const std::function<void(const std::vector<results::ResultRow>&, std::size_t first)>& take);

}  // namespace veltrix::cli
