// Undo step: another row of one list made current.
#pragma once

#include <QUndoCommand>

class CommandsListController;

class UndoSelectStoredCommand : public QUndoCommand {
public:
  UndoSelectStoredCommand(const QString &text, CommandsListController *controller, int new_index);
  ~UndoSelectStoredCommand() override;

  void undo() override;
  void redo() override;

private:
  void apply(int index);

  CommandsListController *controller_;
  int old_index_;
  int new_index_;
};
