#pragma once

// The Step 3 results grid: a table view that reports every mouse press after
// it has moved its current row (so the command rules see the row under the
// pointer), and the keyboard's menu keys (Menu, Shift+F10), which open the
// grid's menu at the current row.

#include <QTableView>

#include <functional>

namespace veltrix::results {

class ResultGrid final : public QTableView {
 public:
  std::function<void(Qt::MouseButton, QPoint)> onMousePress;
  std::function<void()> onMenuKey;

  using QTableView::QTableView;

  /// Where the menu opens for the keyboard: under the current row's name,
  /// else at the top of the rows; in screen coordinates.
  QPoint MenuKeyPoint() const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
};

}  // namespace veltrix::results
