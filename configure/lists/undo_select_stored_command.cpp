/*
 * Moves one controller's current row between two stored indexes. No command is kept: apply() looks
 * it up by index each time, so the list must hold the same rows then as when the step was made.
 */
#include "configure/lists/undo_select_stored_command.h"

#include "configure/lists/commands_list_controller.h"

UndoSelectStoredCommand::UndoSelectStoredCommand(const QString &text,
                                                 CommandsListController *controller, int new_index)
    : QUndoCommand(text), controller_(controller), old_index_(controller->current_index()),
      new_index_(new_index) {}

UndoSelectStoredCommand::~UndoSelectStoredCommand() = default;

void UndoSelectStoredCommand::undo() {
  apply(old_index_);
}

void UndoSelectStoredCommand::redo() {
  apply(new_index_);
}

void UndoSelectStoredCommand::apply(int index) {
  controller_->set_current_command(controller_->command_at(index), index);
}
