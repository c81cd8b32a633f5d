#pragma once

// The rows of the Step 3 results grid. Row position equals record position
// everywhere: the grid shows rows in exactly this order and never sorts or
// filters them itself.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "paths/Formatters.h"
#include "platform/FileRecord.h"
#include "scan/Accuracy.h"
#include "scan/GroupMatch.h"

namespace veltrix::results {

/// The grid's eight columns, in order. Widths are pixels; 0 hides the column.
enum class ResultColumn : int {
  Check = 0,
  FileName = 1,
  Path = 2,
  Group = 3,
  Size = 4,
  SizeByte = 5,
  FullPath = 6,
  Managed = 7,
};
inline constexpr int kResultColumnCount = 8;

/// A background colour as 0xRRGGBB.
using RowColor = std::uint32_t;
inline constexpr RowColor kWhite = 0xFFFFFF;
inline constexpr RowColor kLightBlue = 0xE0EDFF;  // red 224, green 237, blue 255

struct ResultRow {
  std::string fileName;     // the text after the last "/" of fullPath
  std::string folder;       // fullPath up to and including its last "/"
  int group = 0;            // shown as decimal digits without padding
  std::string sizeText;     // FormatSize of sizeBytes
  paths::ByteCount sizeBytes = 0;
  std::string fullPath;     // exact bytes, as the scan found them
  bool managed = false;     // resolved: shown as "Yes"; back to "No" only when an undo restores the file
  bool checked = false;
  RowColor background = kWhite;
  platform::ScanRecord record;  // what the scan saw: how an action reaches exactly this file
  scan::GroupMatch match = scan::GroupMatch::Sampled;  // how its group was matched; unknown counts as sampled
  scan::PictureFacts picture = {};  // similar pictures: size in pixels and distance to the group's reference

  platform::ScannedFile Scanned() const { return {fullPath, record}; }

  /// The text of a cell as the grid shows it ("" for the check box cell,
  /// "Yes"/"No" for Managed).
  std::string CellText(ResultColumn column) const;
  std::string GroupText() const { return std::to_string(group); }
};

/// Receives every change of a ResultList, so a view can redraw just what changed.
class ResultListListener {
 public:
  virtual ~ResultListListener() = default;
  /// The whole list was replaced or cleared.
  virtual void OnReset() = 0;
  /// Rows first..last (inclusive) changed in place.
  virtual void OnRowsChanged(std::size_t first, std::size_t last) = 0;
  /// Rows first..last (inclusive) are about to be removed / were removed.
  virtual void OnRowsAboutToBeRemoved(std::size_t first, std::size_t last) = 0;
  virtual void OnRowsRemoved() = 0;
};

/// The ordered rows plus the focused row. All changes go through its methods,
/// which tell the listener (if any) what changed.
class ResultList {
 public:
  std::size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  const ResultRow& at(std::size_t row) const { return rows_.at(row); }
  const std::vector<ResultRow>& rows() const { return rows_; }

  /// Replaces every row (one reset for the view).
  void Reset(std::vector<ResultRow> rows);
  void Clear() { Reset({}); }

  void SetChecked(std::size_t row, bool checked);
  /// Marks a row resolved ("Managed" becomes "Yes").
  void SetManaged(std::size_t row);
  /// An undo put the row's file back: the row is unresolved again, with the
  /// file's stamp as it is now (same content; its ctime, or its inode after a
  /// copy, may differ).
  void SetUnresolved(std::size_t row, const platform::FileStamp& now);
  void SetBackground(std::size_t row, RowColor color);
  /// The same edits without a notice, for loops that yield per row and then
  /// announce the whole range once with NotifyChanged (the grid's refresh).
  void SetCheckedWithoutNotice(std::size_t row, bool checked) { rows_.at(row).checked = checked; }
  void SetBackgroundWithoutNotice(std::size_t row, RowColor color) { rows_.at(row).background = color; }
  /// Sets every row's checked state, with one change notice for the whole list.
  void SetAllChecked(bool checked);
  /// Removes the rows for which `remove` is true; the others keep their order.
  /// Returns how many were removed.
  std::size_t RemoveIf(const std::function<bool(const ResultRow&)>& remove);
  /// Tells the listener that rows first..last changed (after bulk edits).
  void NotifyChanged(std::size_t first, std::size_t last);

  /// The focused row, if any and still in range.
  std::optional<std::size_t> focused() const;
  void SetFocused(std::optional<std::size_t> row) { focused_ = row; }

  void SetListener(ResultListListener* listener) { listener_ = listener; }

  /// How the scan behind these rows matched its files; nullopt when unknown,
  /// which counts as sampled.
  std::optional<scan::Accuracy> matchAccuracy() const { return matchAccuracy_; }
  void SetMatchAccuracy(std::optional<scan::Accuracy> accuracy) { matchAccuracy_ = accuracy; }

  /// True when the rows are groups of similar pictures (one scan is one
  /// mode): their contents differ, so each group keeps its largest picture
  /// and removals only go to the trash after a question.
  bool HoldsSimilarPictures() const;

 private:
  std::vector<ResultRow> rows_;
  std::optional<scan::Accuracy> matchAccuracy_;
  std::optional<std::size_t> focused_;
  ResultListListener* listener_ = nullptr;
};

}  // namespace veltrix::results
