/*
 * Presents a ResultList as a flat table and keeps the view in step with it. Cell data is read from
 * the list on each request. shown_ holds a copy of each row's checked, managed and background
 * values, so a change notice can be compared with what the view last saw and turned into one
 * dataChanged with only the affected roles and columns. Removal notices become begin/end
 * row-removal pairs, with the snapshot trimmed in between.
 */
#include "results/qt/ResultTableModel.h"

#include <QColor>
#include <QLocale>
#include <QString>

#include <algorithm>

#include "paths/PathHelpers.h"
#include "results/ResultColumns.h"
#include "results/RowStyle.h"

namespace veltrix::results {
namespace {

QColor ToQColor(RowColor color) {
  return QColor((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

QString ShownText(const ResultRow& row, ResultColumn column) {
  switch (column) {
    case ResultColumn::FileName: return QString::fromStdString(paths::DisplayPath(row.fileName));
    case ResultColumn::Path: return QString::fromStdString(paths::DisplayPath(row.folder));
    default: return QString::fromStdString(row.CellText(column));
  }
}

/// The full path and the exact size, for a cell too narrow to show them.
QString ToolTipOf(const ResultRow& row) {
  return QString::fromStdString(paths::DisplayPath(row.fullPath)) + QLatin1Char('\n') +
         QLocale().toString(static_cast<qlonglong>(row.sizeBytes)) + QStringLiteral(" bytes");
}

bool IsCheckCell(const QModelIndex& index) {
  return index.column() == static_cast<int>(ResultColumn::Check);
}

}  // namespace

ResultTableModel::ResultTableModel(ResultList& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list) {
  struckFont_.setStrikeOut(true);
  // The snapshot is taken before the model registers as listener, so the first change notice finds
  // shown_ as long as the list.
  TakeSnapshot();
  list_.SetListener(this);
}

// Unregisters so that the list, which outlives the model, never calls into a destroyed model.
ResultTableModel::~ResultTableModel() { list_.SetListener(nullptr); }

int ResultTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(list_.size());
}

int ResultTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kShownColumnCount;
}

QVariant ResultTableModel::data(const QModelIndex& index, int role) const {
  // Out-of-range indexes yield an empty QVariant rather than reading past the list.
  if (!index.isValid() || index.row() < 0 || static_cast<std::size_t>(index.row()) >= list_.size() ||
      index.column() < 0 || index.column() >= kShownColumnCount) {
    return {};
  }
  const ResultRow& row = list_.at(static_cast<std::size_t>(index.row()));
  switch (role) {
    case Qt::DisplayRole:
      return ShownText(row, static_cast<ResultColumn>(index.column()));
    case Qt::CheckStateRole:
      // A check state is given only in the Check column and only for rows whose style shows a box;
      // elsewhere no box is drawn.
      if (!IsCheckCell(index) || !StyleOf(row).showsCheckBox) return {};
      return row.checked ? Qt::Checked : Qt::Unchecked;
    case Qt::ToolTipRole:
      return ToolTipOf(row);
    case Qt::TextAlignmentRole:
      if (index.column() != static_cast<int>(ResultColumn::Size)) return {};
      return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    case Qt::BackgroundRole:
      return ToQColor(row.background);
    case Qt::ForegroundRole:
      return ToQColor(StyleOf(row).textColor);
    case Qt::FontRole:
      if (!StyleOf(row).struckThrough) return {};
      return struckFont_;
    default:
      return {};
  }
}

QVariant ResultTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  if (section < 0 || section >= kShownColumnCount) return {};
  const auto caption = SetupResultColumns()[static_cast<std::size_t>(section)].caption;
  return QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
}

Qt::ItemFlags ResultTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  const auto row = static_cast<std::size_t>(index.row());
  // A cell is checkable only while its row's style shows a box, matching what data and setData
  // accept.
  if (IsCheckCell(index) && row < list_.size() && StyleOf(list_.at(row)).showsCheckBox) {
    flags |= Qt::ItemIsUserCheckable;
  }
  return flags;
}

bool ResultTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::CheckStateRole || !index.isValid() || !IsCheckCell(index)) return false;
  const auto row = static_cast<std::size_t>(index.row());
  if (row >= list_.size() || !StyleOf(list_.at(row)).showsCheckBox) return false;
  // The list is updated before checkBoxEdited is emitted, so a handler reads the new state.
  list_.SetChecked(row, value.value<Qt::CheckState>() == Qt::Checked);
  emit checkBoxEdited(index.row());
  return true;
}

void ResultTableModel::TakeSnapshot() {
  shown_.clear();
  shown_.reserve(list_.size());
  for (const ResultRow& row : list_.rows()) shown_.push_back(ShownOf(row));
}

void ResultTableModel::OnReset() {
  beginResetModel();
  TakeSnapshot();
  endResetModel();
}

void ResultTableModel::OnRowsChanged(std::size_t first, std::size_t last) {
  // Notices with a bad range, or arriving while the snapshot is out of step with the list, are
  // dropped until OnReset rebuilds it.
  if (first > last || last >= list_.size() || shown_.size() != list_.size()) return;
  bool checkChanged = false;
  bool stateChanged = false;
  bool colorChanged = false;
  // The changed span starts empty (first above last) and widens only for rows whose shown values
  // differ; a notice for 3..9 where only rows 5 and 7 differ emits rows 5..7.
  std::size_t changedFirst = last + 1;
  std::size_t changedLast = first;
  for (std::size_t i = first; i <= last; ++i) {
    const Shown now = ShownOf(list_.at(i));
    const Shown before = shown_[i];
    if (now == before) continue;
    checkChanged |= now.checked != before.checked;
    stateChanged |= now.managed != before.managed;
    colorChanged |= now.background != before.background;
    changedFirst = std::min(changedFirst, i);
    changedLast = std::max(changedLast, i);
    shown_[i] = now;
  }
  if (changedFirst > changedLast) return;

  QList<int> roles;
  // A managed change alters text, colour and font as well as whether a box is shown, so it adds
  // those roles; a checked-only change needs just the check state.
  if (checkChanged || stateChanged) roles << Qt::CheckStateRole;
  if (stateChanged) roles << Qt::DisplayRole << Qt::ForegroundRole << Qt::FontRole;
  if (colorChanged) roles << Qt::BackgroundRole;
  // A check box lives in column 0; everything else spans the row.
  const int lastColumn = (stateChanged || colorChanged) ? kShownColumnCount - 1 : 0;
  emit dataChanged(index(static_cast<int>(changedFirst), 0),
                   index(static_cast<int>(changedLast), lastColumn), roles);
}

void ResultTableModel::OnRowsAboutToBeRemoved(std::size_t first, std::size_t last) {
  // beginRemoveRows must come before the list drops the rows; the snapshot is trimmed to match
  // here, and OnRowsRemoved ends the removal.
  beginRemoveRows({}, static_cast<int>(first), static_cast<int>(last));
  if (last < shown_.size()) {
    shown_.erase(shown_.begin() + static_cast<std::ptrdiff_t>(first),
                 shown_.begin() + static_cast<std::ptrdiff_t>(last) + 1);
  }
}

void ResultTableModel::OnRowsRemoved() { endRemoveRows(); }

}  // namespace veltrix::results
