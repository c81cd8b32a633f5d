#pragma once

// The Step 3 grid's model: a thin table over results::ResultList. Every cell is
// answered in constant time from the row; the list's change notices become the
// model's reset, dataChanged (with the roles that really changed) and row
// removal signals.

#include <QAbstractTableModel>
#include <QFont>

#include <cstdint>
#include <vector>

#include "results/ResultRow.h"

namespace veltrix::results {

class ResultTableModel final : public QAbstractTableModel, private ResultListListener {
  Q_OBJECT

 public:
  /// Listens to `list` until destroyed; the list must outlive the model.
  explicit ResultTableModel(ResultList& list, QObject* parent = nullptr);
  ~ResultTableModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  /// Only the check box of an unresolved row can be set.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  ResultList& list() { return list_; }

 signals:
  /// The user ticked or cleared a row's check box (through setData).
  void checkBoxEdited(int row);

 private:
  /// The parts of a row whose change the view must hear about.
  struct Shown {
    bool checked = false;
    bool managed = false;
    RowColor background = kWhite;
    bool operator==(const Shown&) const = default;
  };
  static Shown ShownOf(const ResultRow& row) { return {row.checked, row.managed, row.background}; }
  void TakeSnapshot();

  void OnReset() override;
  void OnRowsChanged(std::size_t first, std::size_t last) override;
  void OnRowsAboutToBeRemoved(std::size_t first, std::size_t last) override;
  void OnRowsRemoved() override;

  ResultList& list_;
  std::vector<Shown> shown_;
  QFont struckFont_;
};

}  // namespace veltrix::results
