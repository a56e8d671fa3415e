// The configuration window: the program's one top-level window. It owns the
// two command lists, the command-type controllers and their pages, the undo
// stack, the items File Explorer handed over, the filter presets and the
// request listener.
#pragma once

#include "commands/commands_list.h"
#include "commands/extensions_preset.h"

#include <QDialog>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <list>
#include <memory>

class CommandControllerBase;
class CommandsListController;
class ExemplarItemProvider;
class MainAppUi;
class NVItemsSet;
class NorvalesNamedPipeServer;
class PelorinController;
class QUndoStack;

class NorvalesApp : public QDialog {
  Q_OBJECT

public:
  explicit NorvalesApp(QWidget *parent = nullptr);
  ~NorvalesApp() override;

  CommandsListController *menu_controller() const { return menu_controller_; }
  CommandsListController *library_controller() const { return library_controller_; }
  // The list controller of the active tab.
  CommandsListController *current_list_controller() const;
  int active_tab() const { return active_tab_; }
  void set_active_tab(int tab_index);
  CommandControllerBase *active_controller() const { return active_controller_; }
  const std::list<CommandControllerBase *> &command_controllers() const { return controllers_; }
  PelorinController *pelorin_controller() const;
  MainAppUi *main_app_ui() const { return main_app_ui_; }
  QUndoStack *undo_stack() const { return undo_stack_; }
  ExemplarItemProvider *exemplar_item_provider() const { return exemplar_item_provider_; }
  // The items of the latest request. Each request brings a new set, so a
  // preview still running over the previous one keeps reading it undisturbed.
  const std::shared_ptr<NVItemsSet> &selected_items() const { return selected_items_; }
  NorvalesNamedPipeServer *pipe_server() const { return pipe_server_; }
  ExtensionsPresets &filter_presets() { return *filter_presets_; }

  // Either list has unsaved changes, or the presets differ from the saved ones.
  bool is_modified() const;
  bool filter_presets_changed() const;

  void save_state_and_accept();
  void save_window_state();
  void show_error(const QString &title, const std::exception &error);
  // Typing in the shown command's fields that is not a step yet becomes one.
  void push_unpushed_typing();
  // The toolbar's Undo and Redo and their keys: typing first becomes a step.
  void undo();
  void redo();

  void load_stored_commands();
  bool save_stored_commands();
  void reset_stored_commands();
  void apply_filter_presets(CommandsList &commands);
  // The presets as the filter presets dialog accepted them: re-applied to
  // both lists, no undo step.
  void replace_filter_presets(const ExtensionsPresets &presets);

  void insert_command(std::shared_ptr<NVCommandBase> command, const QString &undo_text);
  void make_unique_copy_name(NVCommandBase &command) const;
  bool name_exists(const QString &name) const;

  // Export of commands to the clipboard or a file, with the user's choice.
  void export_commands(const CommandsList &commands);
  // Merges imported commands into the list (the active list's rows, or the
  // given controller's); whether it changed.
  bool import_commands(CommandsList &commands);
  bool import_commands(CommandsList &commands, const CommandsListController *target);

Q_SIGNALS:
  // A request's items are the window's selection now (its paths are turned
  // into items off the user-interface thread first).
  void selection_replaced();

public Q_SLOTS:
  void on_ok();
  void on_cancel();
  void on_help();
  void on_context_menu_selected(int command_index, QStringList paths);
  void current_command_index_changed();
  void current_command_changed();
  void duplicate_command_btn_pressed();
  void new_command_btn_pressed();
  void delete_command_btn_pressed();
  void save_commands_list();
  void on_about();
  void on_filters();
  void on_export_commands_list();
  void on_import_commands_list();
  void active_tab_changed(int tab_index);
  void move_commands_to_other_list();
  void gallery_btn_pressed();
  void on_gallery_add_command(std::shared_ptr<NVCommandBase> command);
  void on_gallery_select_existing_command(int tab_index, int command_index);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private Q_SLOTS:
  // Called by name from the worker that made a request's items: a call queued
  // through a functor crosses threads inside Qt's event queue, where the race
  // checker cannot see Qt's own locks.
  void take_ready_items();

private:
  QLayout *create_toolbar();
  void create_command_controllers();
  void select_initial_command();
  void restore_selected_index(CommandsListController *controller);
  void copy_and_close();
  void use_items(std::shared_ptr<NVItemsSet> items);
  void apply_request(std::uint64_t request, int command_index, std::shared_ptr<NVItemsSet> items);

  CommandsListController *menu_controller_ = nullptr;
  CommandsListController *library_controller_ = nullptr;
  int active_tab_ = 0;
  std::list<CommandControllerBase *> controllers_;
  CommandControllerBase *active_controller_ = nullptr;
  MainAppUi *main_app_ui_ = nullptr;
  QUndoStack *undo_stack_ = nullptr;
  ExemplarItemProvider *exemplar_item_provider_ = nullptr;
  std::shared_ptr<NVItemsSet> selected_items_;
  NorvalesNamedPipeServer *pipe_server_ = nullptr;
  std::unique_ptr<ExtensionsPresets> filter_presets_;
  ExtensionsPresets saved_filter_presets_;
  // Requests counted as they arrive: only the newest one's items are taken.
  std::uint64_t request_counter_ = 0;
  // Ready items wait for the modal loop that runs now to end.
  bool waiting_for_modal_loop_ = false;
  struct ItemsHandoff;
  std::shared_ptr<ItemsHandoff> items_handoff_;
};
