#include "configure/lists/commands_table_view.h"

#include <QContextMenuEvent>
#include <QKeyEvent>

void CommandsTableView::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Delete) {
    Q_EMIT delete_selected();
    return;
  }
  QTableView::keyPressEvent(event);
}

void CommandsTableView::contextMenuEvent(QContextMenuEvent *event) {
  Q_EMIT show_context_menu(event->globalPos(), rowAt(event->pos().y()));
}
