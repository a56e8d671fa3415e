// The table of one command list: Delete and the context menu become signals.
#pragma once

#include <QTableView>

class CommandsTableView : public QTableView {
  Q_OBJECT

public:
  explicit CommandsTableView(QWidget *parent = nullptr);

  // Makes the row current and the only one selected, whatever keys are held:
  // the view would take a held Ctrl or Shift (CTRL+Z is pressed with one) as
  // a wish to add the row to the selection.
  void set_current_row_alone(const QModelIndex &index);

Q_SIGNALS:
  void delete_selected();
  // Global position; the row under it, -1 below the last row.
  void show_context_menu(QPoint position, int row);

protected:
  void keyPressEvent(QKeyEvent *event) override;
  void contextMenuEvent(QContextMenuEvent *event) override;
  // A cut-short name shows whole in its tool tip.
  bool viewportEvent(QEvent *event) override;
  void initViewItemOption(QStyleOptionViewItem *option) const override;
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                       const QEvent *event) const override;

private:
  // Whether the cell's text is wider than the cell, so the view elides it.
  bool is_elided(const QModelIndex &index) const;

  bool setting_row_alone_ = false;
};
