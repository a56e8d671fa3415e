// The editor page of a stored text command. For now it shows the command's
// name and the live preview of its text; the editor sections come later.
#pragma once

#include "configure/command_main_widget_base.h"

#include <memory>

class PelorinCommand;
class PelorinController;
class QLabel;
class QPlainTextEdit;
class QStackedWidget;

class PelorinMainWidget : public CommandMainWidgetBase {
public:
  PelorinMainWidget(PelorinController *controller, QWidget *parent);

  void set_command(const std::shared_ptr<PelorinCommand> &command, bool has_items);
  void refresh_context_menu_section();
  void set_editor_visible(bool visible);

  void show_preview_text(const QString &text);
  void show_updating();
  QString preview_text() const;
  bool is_preview_page_shown() const;

private:
  PelorinController *controller_;
  QLabel *title_;
  QStackedWidget *preview_;
  QPlainTextEdit *text_;
  QLabel *updating_;
  QLabel *no_items_;
};
