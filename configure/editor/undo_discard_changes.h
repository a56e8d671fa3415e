// Undo step: a command's settings put back to its stored version; undo gives
// it the edited settings again. Names and flags never change here.
#pragma once

#include <QUndoCommand>

#include <memory>

class CommandControllerBase;
class NVCommandBase;

class UndoDiscardChanges : public QUndoCommand {
public:
  // Keeps a clone of the command as it is now: the edits to bring back.
  UndoDiscardChanges(const QString &text, CommandControllerBase *controller,
                     std::shared_ptr<NVCommandBase> command);
  ~UndoDiscardChanges() override;

  void undo() override;
  void redo() override;

private:
  CommandControllerBase *controller_;
  std::shared_ptr<NVCommandBase> command_;
  std::shared_ptr<NVCommandBase> saved_state_;
};
