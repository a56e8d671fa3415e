// The controller of stored text commands: their editor page, the live preview
// and the copy of the text on OK, and the last-run command file it writes.
#pragma once

#include "configure/app/modal.h"
#include "configure/editor/command_controller_base.h"

#include <QString>

#include <memory>

class NVItemsSet;
class PelorinCommand;
class PelorinMainWidget;
class PreviewGenerator;
class WaitForTextDlg;

class PelorinController : public CommandControllerBase {
  Q_OBJECT

public:
  PelorinController(QWidget *window, QObject *parent);

  CommandMainWidgetBase *create_main_widget(QWidget *parent) override;
  void before_selection_restored() override;
  bool set_command(std::shared_ptr<NVCommandBase> command) override;
  void refresh() override;
  void pause_preview() override;
  void resume_preview() override;
  void set_editor_visible(bool visible) override;
  bool has_editor() const override;
  bool can_duplicate() const override;
  bool copy_to_clipboard() override;

  // Before a request may select another command: typing not yet pushed
  // becomes a step of the command it was typed into.
  void push_unpushed_typing();
  // The items the preview runs over from now on (a request swapped the set).
  void set_items(std::shared_ptr<NVItemsSet> items);

  bool copy_text_now();
  void save_last_command();
  // The last command copied on OK, or empty (no file, or one that cannot be read).
  static std::shared_ptr<PelorinCommand> load_last_command();

  const std::shared_ptr<PelorinCommand> &current_command() const { return current_command_; }
  PreviewGenerator *preview() const { return preview_; }
  PelorinMainWidget *main_widget() const { return main_widget_; }
  WaitForTextDlg *wait_dialog() const { return wait_dialog_; }

Q_SIGNALS:
  void current_command_changed();

public Q_SLOTS:
  void update_after_curr_command_changed();
  void on_preview_text_updating();
  void on_preview_text_ready(const QString &text);
  void waiting_for_text_dlg_finished();
  void other_command_edited();

private:
  void show_current_command();

  PelorinMainWidget *main_widget_ = nullptr;
  std::shared_ptr<PelorinCommand> current_command_;
  PreviewGenerator *preview_;
  WaitForTextDlg *wait_dialog_ = nullptr;
  // A copy on OK that waits for its text: held until it is done or cancelled.
  modal::Hold copy_hold_;
};
