// The controller of the built-in command entries: they have no settings, so
// their page only describes them.
#pragma once

#include "configure/editor/command_controller_base.h"

#include <memory>

class BuiltinCommandsMainWidget;
class NVCommandBuiltin;

class BuiltinCommandsController : public CommandControllerBase {
public:
  BuiltinCommandsController(QWidget *window, QObject *parent);

  CommandMainWidgetBase *create_main_widget(QWidget *parent) override;
  void before_selection_restored() override;
  bool set_command(std::shared_ptr<NVCommandBase> command) override;

  const std::shared_ptr<NVCommandBuiltin> &current_command() const { return current_command_; }
  BuiltinCommandsMainWidget *main_widget() const { return main_widget_; }

private:
  BuiltinCommandsMainWidget *main_widget_ = nullptr;
  std::shared_ptr<NVCommandBuiltin> current_command_;
};
