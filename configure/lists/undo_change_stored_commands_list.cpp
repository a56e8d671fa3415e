/*
 * Swaps one controller's whole command list and current row between two snapshots. The old pair is
 * read from the controller during construction, so the step must be built before the list changes.
 * Pushing it on a QUndoStack calls redo(), which makes the change.
 */
#include "configure/lists/undo_change_stored_commands_list.h"

#include "configure/lists/commands_list_controller.h"

UndoChangeStoredCommandsList::UndoChangeStoredCommandsList(const QString &text,
                                                           CommandsListController *controller,
                                                           CommandsList new_commands, int new_index)
    : QUndoCommand(text), controller_(controller), old_commands_(controller->commands()),
      old_index_(controller->current_index()), new_commands_(std::move(new_commands)),
      new_index_(new_index) {}

UndoChangeStoredCommandsList::~UndoChangeStoredCommandsList() = default;

void UndoChangeStoredCommandsList::undo() {
  apply(old_commands_, old_index_);
}

void UndoChangeStoredCommandsList::redo() {
  apply(new_commands_, new_index_);
}

void UndoChangeStoredCommandsList::apply(const CommandsList &commands, int index) {
  // The list is replaced first, because the index refers to a row of the new list.
  controller_->set_commands(commands);
  controller_->set_current_command(commands.at(index), index);
}
