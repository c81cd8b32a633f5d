#pragma once

// Draws a column's cells as the view does, but cuts a text that does not fit
// at its own place: a folder at its start, so its last, telling names show.

#include <QStyledItemDelegate>

namespace veltrix::results {

class ElidingDelegate final : public QStyledItemDelegate {
 public:
  ElidingDelegate(Qt::TextElideMode mode, QObject* parent) : QStyledItemDelegate(parent), mode_(mode) {}

  Qt::TextElideMode elideMode() const { return mode_; }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    option->textElideMode = mode_;
  }

 private:
  Qt::TextElideMode mode_;
};

}  // namespace veltrix::results
