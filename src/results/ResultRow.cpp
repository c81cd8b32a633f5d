/*
 * Implements the row's cell texts and the list's edits. Each edit changes rows_ and then reports
 * to the listener: a reset, an inclusive changed range, or a removal wrapped in
 * about-to-be-removed and removed calls. Single-row setters send nothing when the value is already
 * as asked, except SetUnresolved, which always notifies because it also replaces the stamp.
 */
#include "results/ResultRow.h"

#include <algorithm>

namespace veltrix::results {

std::string ResultRow::CellText(ResultColumn column) const {
  switch (column) {
    case ResultColumn::Check: return {};
    case ResultColumn::FileName: return fileName;
    case ResultColumn::Path: return folder;
    case ResultColumn::Group: return GroupText();
    case ResultColumn::Size: return sizeText;
    case ResultColumn::SizeByte: return std::to_string(sizeBytes);
    case ResultColumn::FullPath: return fullPath;
    case ResultColumn::Managed: return managed ? "Yes" : "No";
  }
  // Reached only for a value outside the enumerators, since every enumerator returns inside the
  // switch.
  return {};
}

void ResultList::Reset(std::vector<ResultRow> rows) {
  rows_ = std::move(rows);
  // The old focus index would point at an unrelated row of the new list, so it is dropped.
  focused_.reset();
  if (listener_ != nullptr) listener_->OnReset();
}

void ResultList::SetChecked(std::size_t row, bool checked) {
  // at() throws std::out_of_range for a bad index, so a setter never writes past the end.
  ResultRow& r = rows_.at(row);
  if (r.checked == checked) return;
  r.checked = checked;
  NotifyChanged(row, row);
}

void ResultList::SetManaged(std::size_t row) {
  ResultRow& r = rows_.at(row);
  if (r.managed) return;
  r.managed = true;
  NotifyChanged(row, row);
}

void ResultList::SetUnresolved(std::size_t row, const platform::FileStamp& now) {
  ResultRow& r = rows_.at(row);
  r.managed = false;
  r.record.stamp = now;
  NotifyChanged(row, row);
}

void ResultList::SetBackground(std::size_t row, RowColor color) {
  ResultRow& r = rows_.at(row);
  if (r.background == color) return;
  r.background = color;
  NotifyChanged(row, row);
}

void ResultList::SetAllChecked(bool checked) {
  for (ResultRow& r : rows_) r.checked = checked;
  // An empty list sends no notice, since size() − 1 would wrap around.
  if (!rows_.empty()) NotifyChanged(0, rows_.size() - 1);
}

std::size_t ResultList::RemoveIf(const std::function<bool(const ResultRow&)>& remove) {
  // Remove runs of rows from the end, so each notice's indexes stay valid.
  std::size_t removed = 0;
  // Example: rows A B C D E with B, C and E to remove. E alone is reported and erased as 4..4. D
  // is kept. Then B and C are reported and erased as 1..2. A is kept, and the result is 3.
  std::size_t end = rows_.size();
  while (end > 0) {
    if (!remove(rows_[end - 1])) {
      --end;
      continue;
    }
    std::size_t begin = end - 1;
    while (begin > 0 && remove(rows_[begin - 1])) --begin;
    if (listener_ != nullptr) listener_->OnRowsAboutToBeRemoved(begin, end - 1);
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(begin),
                rows_.begin() + static_cast<std::ptrdiff_t>(end));
    if (listener_ != nullptr) listener_->OnRowsRemoved();
    removed += end - begin;
    end = begin;
  }
  // Focus is kept as an index; only an index past the new end is dropped.
  if (focused_ && *focused_ >= rows_.size()) focused_.reset();
  return removed;
}

void ResultList::NotifyChanged(std::size_t first, std::size_t last) {
  // Reversed or out-of-range bounds are ignored rather than passed on to the listener.
  if (listener_ != nullptr && first <= last && last < rows_.size()) {
    listener_->OnRowsChanged(first, last);
  }
}

bool ResultList::HoldsSimilarPictures() const {
  return std::any_of(rows_.begin(), rows_.end(),
                     [](const ResultRow& row) { return row.match == scan::GroupMatch::SimilarPicture; });
}

std::optional<std::size_t> ResultList::focused() const {
  // The bound is checked again on every read, because rows can be removed after SetFocused.
  if (focused_ && *focused_ < rows_.size()) return focused_;
  return std::nullopt;
}

}  // namespace veltrix::results
