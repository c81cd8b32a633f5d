/*
 * Passes the grid's input to its owner's callbacks: each mouse press after the base view has
 * handled it, and the keyboard's menu requests as onMenuKey; MenuKeyPoint places that menu.
 */
#include "results/qt/ResultGrid.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "results/ResultRow.h"

namespace veltrix::results {

QPoint ResultGrid::MenuKeyPoint() const {
  const QModelIndex current = currentIndex();
  const QRect cell = current.isValid()
                         ? visualRect(current.siblingAtColumn(static_cast<int>(ResultColumn::FileName)))
                         : QRect();
  // With no current row, or a current row scrolled out of view, the menu falls back to the
  // viewport's top-left corner.
  const QPoint local =
      cell.isValid() && viewport()->rect().intersects(cell) ? cell.bottomLeft() : QPoint(0, 0);
  return viewport()->mapToGlobal(local);
}

void ResultGrid::mousePressEvent(QMouseEvent* event) {
  QTableView::mousePressEvent(event);
  if (onMousePress) onMousePress(event->button(), event->globalPosition().toPoint());
}

void ResultGrid::keyPressEvent(QKeyEvent* event) {
  // The keypad flag is dropped so that a Menu key reporting it still counts as unmodified.
  const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
  const bool menuKey = (event->key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
                       (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
  if (menuKey && onMenuKey) {
    event->accept();
    onMenuKey();
    return;
  }
  QTableView::keyPressEvent(event);
}

void ResultGrid::contextMenuEvent(QContextMenuEvent* event) {
  // The mouse's right button is handled at its press; a keyboard's request
  // that reaches here (a desktop that maps its own key) opens the menu.
  if (event->reason() != QContextMenuEvent::Mouse && onMenuKey) {
    event->accept();
    onMenuKey();
    return;
  }
  event->ignore();
}

}  // namespace veltrix::results
