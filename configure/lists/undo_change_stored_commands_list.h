// Undo step: one list's commands and current row replaced as a whole (delete,
// duplicate, new, rename, commit, import, reset, the second half of a reorder).
#pragma once

#include "commands/commands_list.h"

#include <QUndoCommand>

class CommandsListController;

class UndoChangeStoredCommandsList : public QUndoCommand {
public:
  // Captures the controller's list and current row as the state to go back to.
  UndoChangeStoredCommandsList(const QString &text, CommandsListController *controller,
                               CommandsList new_commands, int new_index);
  ~UndoChangeStoredCommandsList() override;

  void undo() override;
  void redo() override;

private:
  void apply(const CommandsList &commands, int index);

  CommandsListController *controller_;
  CommandsList old_commands_;
  int old_index_;
  CommandsList new_commands_;
  int new_index_;
};
