// The item model of one stored-command list: a status icon, the name and a
// "more" column per command. Renames, reorders and commits become undo steps
// instead of changing the rows directly.
#pragma once

#include "commands/commands_list.h"

#include <QAbstractTableModel>
#include <QIcon>

#include <vector>

class CommandsListController;

class CommandsListModel : public QAbstractTableModel {
  Q_OBJECT

public:
  enum Column { StatusColumn = 0, NameColumn = 1, MoreColumn = 2, ColumnCount = 3 };

  explicit CommandsListModel(CommandsListController *controller);

  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;
  bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                    const QModelIndex &parent) override;
  Qt::DropActions supportedDropActions() const override;

  // At start only, before a view shows the model: the saved copy becomes the
  // list and the rows clones of it.
  void set_saved_commands(const CommandsList &commands);
  // After a successful save: the rows become the saved state. A temporary row
  // was not written, so it stays out of the saved copy and keeps its mark.
  void mark_saved();
  // The rows differ from the saved copy (temporary rows not counted).
  bool is_modified() const;
  // The rows a save writes: all but a temporary row (the last-run command
  // found in neither list), which is written only once it was committed.
  CommandsList stored_rows() const;

  bool rename(int row, const std::u16string &name, const std::u16string &name1);
  void commit_changes(int row);
  // The rows in the order the permutation gives (position i takes old row
  // permutation[i]), one undo step that first makes first_row current.
  void reorder_rows(const std::vector<int> &permutation, int first_row);
  void reset_commands(const CommandsList &commands);
  void refresh_row(int row);
  void refresh_all();

  const CommandsList &commands() const { return rows_; }

  // The new order after dropping the moved rows (any order, no repeats)
  // before drop_row of n rows (n, or below 0, for the end).
  static std::vector<int> drop_permutation(int n, std::vector<int> moved_rows, int drop_row);

private:
  bool is_offered(const NVCommandBase &command) const;
  QVariant foreground(const NVCommandBase *command) const;

  CommandsListController *controller_;
  CommandsList rows_;
  CommandsList saved_;
  QIcon unsaved_icon_;
  QIcon previous_run_icon_;
};
