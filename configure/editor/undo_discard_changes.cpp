/*
 * Swaps a command between the clone taken at construction and the original that the command can
 * return to itself, then refreshes the controller. QUndoStack::push runs redo, so the clone must
 * exist before the push.
 */
#include "configure/editor/undo_discard_changes.h"

#include "commands/nv_command_base.h"
#include "configure/editor/command_controller_base.h"

UndoDiscardChanges::UndoDiscardChanges(const QString &text, CommandControllerBase *controller,
                                       std::shared_ptr<NVCommandBase> command)
    : QUndoCommand(text), controller_(controller), command_(std::move(command)),
      saved_state_(command_->clone()) {}

UndoDiscardChanges::~UndoDiscardChanges() = default;

void UndoDiscardChanges::undo() {
  command_->assign(*saved_state_);
  if (controller_ != nullptr) controller_->refresh();
}

void UndoDiscardChanges::redo() {
  command_->revert_to_original();
  if (controller_ != nullptr) controller_->refresh();
}
