#pragma once

// Turns the scan's duplicate groups into the Step 3 rows: the members of a
// group next to each other, groups by number, the files of a group by folder,
// each group in its colour, and in every group all files but the first checked.
//
// The build runs in two halves behind a progress bar: the entries are copied
// into a sort list and ordered there (CreateResultList, PrepareSortKeys), then
// copied into the rows (LoadResultGrid). The list receives one reset for the
// whole result, never row-by-row inserts.

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/FileRecord.h"
#include "results/Step3Context.h"
#include "scan/ScanTables.h"

namespace veltrix::results {

/// How a build ended. The build reports nothing to the user in any case.
enum class BuildOutcome {
  Built,
  /// Filling or sorting the sort list failed: the list stays empty.
  SortFailed,
  /// Loading the rows failed: the rows loaded so far stay, all unchecked.
  LoadFailed,
};

struct BuildOptions {
  /// isCrashProtection: yield twice per entry while filling the sort list and
  /// once per row while loading the rows.
  bool crashProtection = false;
  /// When set, asked for every row's file as it is loaded: a file that is no
  /// longer as the scan saw it loads resolved, and a group left with fewer
  /// than two unresolved rows is resolved whole.
  std::function<platform::FileState(const platform::ScannedFile&)> checkFile;
};

/// One entry of the sort list: a DuplicateTable entry and its sort key. The
/// key is the six-digit zero-padded group number followed by `keyText`: the
/// entry's folder, or its full path when a neighbour in the table shares group
/// and folder. Groups compare as numbers, which orders them exactly as the
/// padded digits do and stays right past 999,999; `keyText` compares bytewise.
struct SortEntry {
  std::size_t tableIndex;
  int group;
  std::string_view path;       // the DuplicateTable's full path
  std::size_t folderLength;    // bytes of `path` up to and including its last "/"
  std::string_view keyText;    // a prefix of `path`, or all of it

  std::string_view folder() const { return path.substr(0, folderLength); }
};

/// The whole build: clears the rows and the preview details, shows the
/// progress bar and the "Creating list" banner, fills and sorts the sort list,
/// loads the rows; then the summary, the grid shown again, and (only after a
/// complete build) SelectAllDuplicates. The caller holds the BusyGuard.
BuildOutcome CreateResultList(const scan::DuplicateTable& table, const Step3Context& context,
                              const BuildOptions& options);

/// Gives neighbours (in table order) of the same group and folder their full
/// path as key, then sorts stably by key; keys compare bytewise.
void PrepareSortKeys(std::vector<SortEntry>& entries);

/// Builds the rows in sorted order and hands them to the list in one reset,
/// then finishes the build (progress 100, summary, grid shown) and runs
/// SelectAllDuplicates. When a row cannot be built, the rows so far are kept
/// unchecked and it returns LoadFailed.
BuildOutcome LoadResultGrid(const std::vector<SortEntry>& entries,
                            const scan::DuplicateTable& table, const Step3Context& context,
                            const BuildOptions& options);

}  // namespace veltrix::results
