// One stored-command list of the window: its model and selection, its current
// row and command, and the list operations, each an undo step.
#pragma once

#include "commands/commands_list.h"

#include <QObject>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class CommandsListModel;
class NorvalesApp;
class QItemSelectionModel;
class QUndoStack;

class CommandsListController : public QObject {
  Q_OBJECT

public:
  explicit CommandsListController(NorvalesApp *window);

  NorvalesApp *window() const { return window_; }
  QUndoStack *undo_stack() const;
  CommandsListModel *model() const { return model_; }
  QItemSelectionModel *selection_model() const { return selection_model_; }

  const CommandsList &commands() const;
  std::shared_ptr<NVCommandBase> command_at(int index) const;
  int current_index() const { return current_index_; }
  const std::shared_ptr<NVCommandBase> &current_command() const { return current_command_; }
  std::shared_ptr<NVCommandBase> current_command_copy() const;

  // No undo step: the undo steps themselves and the window's start use these.
  void set_current_command(std::shared_ptr<NVCommandBase> command, int index);
  void set_current_index(int index);
  void set_commands(const CommandsList &commands);

  // Undo steps.
  void select(int index);
  void delete_selected();
  void discard_changes(int row);
  void commit_changes(int row);
  bool rename(int row, const std::u16string &name, const std::u16string &name1);
  void duplicate_selected();
  void export_selected();

  int find_command(const NVCommandBase &command) const;
  int first_text_command_row() const;
  bool is_modified() const;
  bool is_empty() const;
  bool has_more_commands_command() const;
  bool can_duplicate() const;
  int selected_row_count() const;
  // The selected rows in ascending order.
  std::vector<int> selected_rows() const;
  // The list's commands split by the selection, each part in list order.
  void split_by_selection(CommandsList &selected, CommandsList &rest) const;
  // Whether a selected row is a built-in command (those never go to the library).
  bool selection_has_builtin() const;
  void refresh_current_row();

  // The name a list shows: the command's own, else its type's or "Unnamed".
  static QString command_display_name(const NVCommandBase &command);
  static QString command_type_name(int type);

Q_SIGNALS:
  void current_command_index_changed();
  void commands_list_changed();

private:
  NorvalesApp *window_;
  CommandsListModel *model_;
  QItemSelectionModel *selection_model_;
  int current_index_ = -1;
  std::shared_ptr<NVCommandBase> current_command_;
};
