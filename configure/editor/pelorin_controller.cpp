#include "configure/editor/pelorin_controller.h"

#include "commands/clipboard_checksum.h"
#include "commands/json_file.h"
#include "commands/nv_config.h"
#include "commands/pelorin_command.h"
#include "commands/platform/file_access.h"
#include "configure/app/main_app_ui.h"
#include "configure/app/modal.h"
#include "configure/app/norvales_app.h"
#include "configure/app/qt_text.h"
#include "configure/editor/checksum_compare_dlg.h"
#include "configure/editor/clipboard_copy.h"
#include "configure/editor/exemplar_item_provider.h"
#include "configure/editor/pelorin_main_widget.h"
#include "configure/editor/preview_generator.h"
#include "configure/editor/wait_for_text_dlg.h"
#include "configure/lists/commands_list_controller.h"
#include "configure/lists/commands_list_model.h"
#include "core/items_set.h"
#include "core/long_path.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <cstdint>
#include <exception>
#include <string>

namespace {

// A last-run command file holds one command; a few kilobytes are usual.
constexpr std::uint64_t max_last_command_size = 1024 * 1024;

NorvalesApp *app_window(QWidget *window) {
  return static_cast<NorvalesApp *>(window);
}

} // namespace

PelorinController::PelorinController(QWidget *window, QObject *parent)
    : CommandControllerBase(window, parent),
      preview_(new PreviewGenerator(app_window(window)->selected_items(), this)) {
  connect(preview_, &PreviewGenerator::text_updating, this,
          &PelorinController::on_preview_text_updating);
  connect(preview_, &PreviewGenerator::text_ready, this, &PelorinController::on_preview_text_ready);
}

CommandMainWidgetBase *PelorinController::create_main_widget(QWidget *parent) {
  main_widget_ = new PelorinMainWidget(this, parent);
  return main_widget_;
}

void PelorinController::before_selection_restored() {}

bool PelorinController::set_command(std::shared_ptr<NVCommandBase> command) {
  current_command_ = std::dynamic_pointer_cast<PelorinCommand>(command);
  if (!current_command_) return false;
  show_current_command();
  return true;
}

void PelorinController::show_current_command() {
  const auto &items = app_window(window())->selected_items();
  if (main_widget_ != nullptr)
    main_widget_->set_command(current_command_,
                              app_window(window())->exemplar_item_provider()->item() != nullptr &&
                                  items && !items->selected().empty());
  update_after_curr_command_changed();
}

void PelorinController::refresh() {
  if (current_command_) show_current_command();
}

void PelorinController::pause_preview() {
  preview_->pause();
}

void PelorinController::resume_preview() {
  if (preview_->is_paused()) refresh();
}

void PelorinController::set_editor_visible(bool visible) {
  if (main_widget_ != nullptr) main_widget_->set_editor_visible(visible);
}

bool PelorinController::has_editor() const {
  return true;
}

bool PelorinController::can_duplicate() const {
  return true;
}

void PelorinController::push_unpushed_typing() {
  if (main_widget_ != nullptr && current_command_) main_widget_->push_unpushed_typing();
}

void PelorinController::set_items(std::shared_ptr<NVItemsSet> items) {
  preview_->set_items(std::move(items));
}

void PelorinController::update_after_curr_command_changed() {
  preview_->set_command(current_command_);
  if (main_widget_ != nullptr) main_widget_->refresh_context_menu_section();
  Q_EMIT current_command_changed();
}

void PelorinController::on_preview_text_updating() {
  if (main_widget_ != nullptr) main_widget_->show_updating();
}

void PelorinController::other_command_edited() {
  // An undo or redo of a command that is no longer shown: its row may now be
  // (or no longer be) modified.
  NorvalesApp *app = app_window(window());
  app->menu_controller()->model()->refresh_all();
  app->library_controller()->model()->refresh_all();
  app->main_app_ui()->update_save_button();
}

void PelorinController::on_preview_text_ready(const QString &text) {
  const QString &error = preview_->error();
  if (main_widget_ != nullptr)
    main_widget_->set_preview_text(error.isEmpty() ? text : text_not_generated(error));
  if (wait_dialog_ == nullptr) return;
  // The copy goes on past the wait dialog, so its hold ends only with it.
  const modal::Hold copy = std::move(copy_hold_);
  wait_dialog_->accept();
  if (!error.isEmpty()) {
    warn_text_not_generated(window(), error);
    return;
  }
  if (copy_text_now()) app_window(window())->save_state_and_accept();
}

void PelorinController::waiting_for_text_dlg_finished() {
  if (wait_dialog_ != nullptr) wait_dialog_->deleteLater();
  wait_dialog_ = nullptr;
  // Cancelled: no copy follows (an accepted wait took the hold already).
  copy_hold_.release();
}

bool PelorinController::copy_to_clipboard() {
  // From here until the text is on the clipboard and the last-run command
  // written (or the copy given up), a request from File Explorer waits: it
  // would make another command current halfway through the copy.
  modal::Hold copy = modal::Hold::start();
  if (!preview_->is_generating()) {
    // A failed run left no text: copying its empty text would wipe the
    // clipboard and close as if all went well.
    if (!preview_->error().isEmpty()) {
      warn_text_not_generated(window(), preview_->error());
      return false;
    }
    return copy_text_now();
  }
  wait_dialog_ =
      new WaitForTextDlg(main_widget_ != nullptr ? static_cast<QWidget *>(main_widget_) : window());
  connect(wait_dialog_, &QDialog::finished, this,
          &PelorinController::waiting_for_text_dlg_finished);
  copy_hold_ = std::move(copy);
  modal::open(*wait_dialog_);
  return false;
}

bool PelorinController::copy_text_now() {
  const std::u16string text = to_u16string(preview_->text());
  if (current_command_) {
    const auto &items = app_window(window())->selected_items();
    if (items) {
      if (auto match = compare_checksum_with_clipboard(*current_command_, *items, text)) {
        window()->hide();
        QCoreApplication::processEvents();
        ChecksumCompareDlg dialog(*match, nullptr);
        if (modal::exec(dialog) != QDialog::Accepted) return true;
      }
    }
  }
  // On a failure the window stays open and shows itself again (hidden for
  // the comparison, it could otherwise only be ended from the task manager).
  if (!copy_text_to_clipboard(window(), text)) return false;
  save_last_command();
  return true;
}

void PelorinController::save_last_command() {
  if (!current_command_) return;
  try {
    const std::string text = boost::json::serialize(current_command_->to_json());
    const std::u16string path = last_command_path();
    create_parent_folders(path);
    platform::remove_stale_temporaries(path);
    // Written beside and moved over, so the file is never left half-written.
    const std::u16string temporary = platform::write_temporary_beside(path, text);
    if (!temporary.empty() && !platform::replace_file(temporary, path))
      platform::remove_file(temporary);
  } catch (const std::exception &) {
    // The file only preselects a command at the next start: losing it is no error.
  }
}

std::shared_ptr<PelorinCommand> PelorinController::load_last_command() {
  try {
    const std::u16string path = last_command_path();
    if (!path_exists(path)) return nullptr;
    // The file holds one command: anything larger is no file of ours and
    // is ignored like a broken one, without reading it all.
    std::string content;
    const boost::json::value value = read_json_file(path, content, max_last_command_size);
    if (!value.is_object()) return nullptr;
    // Only a stored text command can be preselected: a built-in entry or an
    // unknown type would become a text command with the wrong settings.
    const boost::json::object &object = value.as_object();
    if (NVCommandBase::read_command_type(object) != NVCommandBase::Pelorin) return nullptr;
    return std::make_shared<PelorinCommand>(object);
  } catch (const std::exception &) {
    return nullptr;
  }
}
