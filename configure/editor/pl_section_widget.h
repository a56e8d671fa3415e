// The common base of the stored-command editor's sections: a titled,
// self-sizing box that edits some settings of the current command through
// undo steps only.
#pragma once

#include "configure/widgets/expandable_container_widget.h"

#include <QString>

#include <memory>

class PelorinCommand;
class QUndoStack;
class QVBoxLayout;

class PLSectionWidget : public ExpandableContainerWidget {
  Q_OBJECT

public:
  // Room above the controls for the painted title.
  static constexpr int title_height = 28;

  PLSectionWidget(QUndoStack *undo_stack, QWidget *parent);

  QUndoStack *undo_stack() const { return undo_stack_; }
  const std::shared_ptr<PelorinCommand> &command() const { return command_; }
  void set_command(std::shared_ptr<PelorinCommand> command);

  virtual QString title() const = 0;
  // Loads the widgets from the command; pushes nothing.
  virtual void update_from_command() = 0;

  // Called by an undo step after it changed its command: the section shows
  // the command again when it is still the one shown, and says so.
  void command_edited(const std::shared_ptr<PelorinCommand> &command);

Q_SIGNALS:
  // A step changed the command this section shows.
  void changed();
  // A step changed a command that is no longer shown (an undo or redo after
  // another command was selected): only the lists' rows need refreshing.
  void other_command_edited();

protected:
  QVBoxLayout *content_layout() const { return content_layout_; }
  void paintEvent(QPaintEvent *event) override;
  void changeEvent(QEvent *event) override;

private:
  QUndoStack *undo_stack_;
  std::shared_ptr<PelorinCommand> command_;
  QVBoxLayout *content_layout_;
};
