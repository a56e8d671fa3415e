// The page of a built-in command entry: what it does and when it is offered.
#pragma once

#include "configure/editor/command_main_widget_base.h"

class NVCommandBase;
class QLabel;

class BuiltinCommandsMainWidget : public CommandMainWidgetBase {
public:
  explicit BuiltinCommandsMainWidget(QWidget *parent);

  void show_description(const NVCommandBase &command);
  QLabel *description_label() const { return description_; }

private:
  QLabel *header_;
  QLabel *description_;
};
