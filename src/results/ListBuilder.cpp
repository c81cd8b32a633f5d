/*
 * Builds the Step 3 rows from the scan's duplicate table in two passes behind one progress bar.
 * FillSortList copies each table entry into a SortEntry while the bar moves from 0 to 50.
 * PrepareSortKeys then settles the keys and sorts. LoadResultGrid turns the sorted entries into
 * rows from 50 to 100 and hands them to the list in one reset. FinishBuild runs on every way out,
 * failures included, so the bar is hidden and the grid shown again.
 */
#include "results/ListBuilder.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <exception>
#include <utility>

#include "paths/Formatters.h"
#include "paths/PathHelpers.h"
#include "results/GroupColors.h"
#include "results/Selection.h"
#include "results/Summary.h"

namespace veltrix::results {
namespace {

constexpr long kProgressMaximum = 100;
constexpr double kHalfway = 50.0;

/// Sets the bar and shows "Creating list - p%" with the position the bar reads
/// back. The text is only formatted when that whole number changes, so a row
/// costs two cheap calls instead of a text.
class BuildProgress {
 public:
  explicit BuildProgress(Step3Surface& surface) : surface_(surface) {}

  // The bar is moved first and then the whole number it shows is read back; lastShown_ of -1 makes
  // the first call always write the text.
  void Set(double position) {
    surface_.SetProgressPosition(position);
    const long shown = surface_.ProgressPosition();
    if (shown == lastShown_) return;
    lastShown_ = shown;
    surface_.SetStatusText(fmt::format("Creating list - {}%", shown));
  }

 private:
  Step3Surface& surface_;
  long lastShown_ = -1;  // no position shown yet
};

/// The length of GetFolderPart(path), without building the text.
std::size_t FolderLength(std::string_view path) {
  const std::size_t slash = path.rfind(paths::kSeparator);
  // The slash is included: "/a/b/x" gives 5, which is "/a/b/"; a path with no slash gives 0, an
  // empty folder.
  return slash == std::string_view::npos ? 0 : slash + 1;
}

std::vector<SortEntry> FillSortList(const scan::DuplicateTable& table, Step3Surface& surface,
                                    platform::Yielder& yielder, const BuildOptions& options) {
  std::vector<SortEntry> entries;
  entries.reserve(table.size());
  BuildProgress progress(surface);
  const long lastIndex = table.LastIndex();
  // Fills 0 to 50: with LastIndex 4, entry 2 sets 50 / 4 x 2 = 25.
  for (std::size_t i = 0; i < table.size(); ++i) {
    // A table of a single entry has no span to spread the first half over.
    progress.Set(lastIndex > 0 ? kHalfway / static_cast<double>(lastIndex) * static_cast<double>(i)
                               : 0.0);
    if (options.crashProtection) yielder.Yield();
    const scan::DuplicateEntry& duplicate = table[i];
    const std::string_view path = duplicate.path;
    const std::size_t folderLength = FolderLength(path);
    // The key starts as the folder; PrepareSortKeys may widen it to the full path.
    entries.push_back({i, duplicate.group, path, folderLength, path.substr(0, folderLength)});
    if (options.crashProtection) yielder.Yield();
  }
  progress.Set(kHalfway);
  return entries;
}

void FinishBuild(const Step3Context& context) {
  context.surface.SetProgressPosition(kProgressMaximum);
  UpdateStep3Summary(context);
  context.surface.SetProgressVisible(false);
  context.surface.ShowBanner(Banner::None);
  context.surface.SetGridVisible(true);
}

}  // namespace

void PrepareSortKeys(std::vector<SortEntry>& entries) {
  if (entries.empty()) return;
  for (std::size_t k = 1; k < entries.size(); ++k) {
    SortEntry& current = entries[k];
    SortEntry& previous = entries[k - 1];
    // Only neighbours in table order are compared, so two same-folder entries separated by another
    // keep the folder key and stay in table order through the stable sort.
    const bool sameGroupAndFolder =
        current.group == previous.group && current.folder() == previous.folder();
    if (!sameGroupAndFolder) continue;
    // Both sides are widened, so in a run of three same-folder neighbours all three get full-path
    // keys; "/a/y" then "/a/x" in group 1 sort as "/a/x", "/a/y".
    current.keyText = current.path;
    previous.keyText = previous.path;
  }
  std::stable_sort(entries.begin(), entries.end(), [](const SortEntry& a, const SortEntry& b) {
    if (a.group != b.group) return a.group < b.group;
    return a.keyText < b.keyText;
  });
}

BuildOutcome LoadResultGrid(const std::vector<SortEntry>& entries,
                            const scan::DuplicateTable& table, const Step3Context& context,
                            const BuildOptions& options) {
  context.surface.SetProgressMaximum(kProgressMaximum);
  BuildProgress progress(context.surface);
  const double n = static_cast<double>(entries.size());
  std::vector<ResultRow> rows;
  bool loadFailed = false;
  bool anyResolved = false;
  try {
    rows.reserve(entries.size());
    // Members of a group share their size, so its text is formatted once per run.
    std::optional<paths::ByteCount> formattedSize;
    std::string sizeText;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      // Fills 50 to 100: with 4 entries, row 0 sets 50 / 4 x 1 + 50 = 62.5 and the last row sets
      // 100.
      progress.Set(kHalfway / n * static_cast<double>(i + 1) + kHalfway);
      const SortEntry& entry = entries[i];
      const paths::ByteCount size = table[entry.tableIndex].size;
      // The optional starts empty, so the first row always formats; after that, only a size
      // different from the previous row's formats again.
      if (size != formattedSize) {
        sizeText = paths::FormatSize(size, context.summary.decimalPoint);
        formattedSize = size;
      }
      ResultRow row;
      row.fileName = paths::GetFileNamePart(entry.path);
      row.folder = std::string(entry.folder());
      row.group = entry.group;
      row.sizeText = sizeText;
      row.sizeBytes = size;
      row.fullPath = std::string(entry.path);
      row.record = table[entry.tableIndex].record;
      row.match = table[entry.tableIndex].match;
      row.picture = table[entry.tableIndex].picture;
      row.background = GroupColor(entry.group);
      // A row without the scan's record can't be checked (nor acted on).
      if (options.checkFile && row.record.known() &&
          options.checkFile(row.Scanned()) != platform::FileState::Unchanged) {
        row.managed = true;
        anyResolved = true;
      }
      rows.push_back(std::move(row));
      if (options.crashProtection) context.yielder.Yield();
    }
  } catch (const std::exception&) {
    // The rows built before the failure are still handed to the list below.
    loadFailed = true;
  }
  context.list.Reset(std::move(rows));
  context.list.SetMatchAccuracy(table.accuracy());
  // This is run only when at least one row loaded resolved.
  if (anyResolved) MarkLoneSurvivors(context.list, context.yielder);
  if (!loadFailed) progress.Set(kProgressMaximum);
  FinishBuild(context);
  if (loadFailed) return BuildOutcome::LoadFailed;
  // Skipped after a failed load, so those partial rows stay unchecked.
  SelectAllDuplicates(context);
  return BuildOutcome::Built;
}

BuildOutcome CreateResultList(const scan::DuplicateTable& table, const Step3Context& context,
                              const BuildOptions& options) {
  Step3Surface& surface = context.surface;
  surface.SetGridVisible(false);
  // The old rows are cleared before the build starts, so a sort failure leaves the list empty.
  context.list.Clear();
  surface.ClearPreviewDetails();
  surface.SetProgressVisible(true);
  surface.ShowBanner(Banner::CreatingList);
  surface.SetProgressMaximum(kProgressMaximum);
  surface.SetStatusText("Creating list. Please wait...");

  std::vector<SortEntry> entries;
  try {
    entries = FillSortList(table, surface, context.yielder, options);
    PrepareSortKeys(entries);
  } catch (const std::exception&) {
    FinishBuild(context);
    return BuildOutcome::SortFailed;
  }
  return LoadResultGrid(entries, table, context, options);
}

}  // namespace veltrix::results
