/*
 * Connects the built-in commands to their page: the base class supplies the window, and a chosen
 * command is passed on to the page to be described.
 */
#include "configure/editor/builtin_commands_controller.h"

#include "commands/nv_command_base.h"
#include "configure/editor/builtin_commands_main_widget.h"

BuiltinCommandsController::BuiltinCommandsController(QWidget *window, QObject *parent)
    : CommandControllerBase(window, parent) {}

CommandMainWidgetBase *BuiltinCommandsController::create_main_widget(QWidget *parent) {
  main_widget_ = new BuiltinCommandsMainWidget(parent);
  return main_widget_;
}

void BuiltinCommandsController::before_selection_restored() {}

bool BuiltinCommandsController::set_command(std::shared_ptr<NVCommandBase> command) {
  // A null command or one of another kind clears the current command and returns false, leaving
  // the page's text as it was.
  current_command_ = std::dynamic_pointer_cast<NVCommandBuiltin>(command);
  if (!current_command_) return false;
  if (main_widget_ != nullptr) main_widget_->show_description(*current_command_);
  return true;
}
