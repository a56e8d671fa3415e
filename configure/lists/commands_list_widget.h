// One tab's command list: the table over the list's model, kept in step with
// the list controller's current row, with the row menu.
#pragma once

#include <QModelIndex>
#include <QWidget>

class CommandsListController;
class CommandsTableView;
class QMenu;

class CommandsListWidget : public QWidget {
  Q_OBJECT

public:
  CommandsListWidget(CommandsListController *controller, bool is_library, QWidget *parent);

  CommandsTableView *view() const { return view_; }
  CommandsListController *controller() const { return controller_; }

Q_SIGNALS:
  void move_to_other_list_requested();
  void item_clicked();

public Q_SLOTS:
  void current_index_changed(const QModelIndex &current, const QModelIndex &previous);
  void delete_selected();
  void duplicate_selected();
  void export_selected_commands();
  void show_context_menu(QPoint position, int row);
  void selected_index_changed();

private:
  void on_clicked(const QModelIndex &index);

  CommandsTableView *view_;
  CommandsListController *controller_;
  bool is_library_;
  bool programmatic_selection_ = false;
};
