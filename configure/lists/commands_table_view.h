// The table of one command list: Delete and the context menu become signals.
#pragma once

#include <QTableView>

class CommandsTableView : public QTableView {
  Q_OBJECT

public:
  explicit CommandsTableView(QWidget *parent = nullptr);

Q_SIGNALS:
  void delete_selected();
  // Global position; the row under it, -1 below the last row.
  void show_context_menu(QPoint position, int row);

protected:
  void keyPressEvent(QKeyEvent *event) override;
  void contextMenuEvent(QContextMenuEvent *event) override;
  void initViewItemOption(QStyleOptionViewItem *option) const override;
};
