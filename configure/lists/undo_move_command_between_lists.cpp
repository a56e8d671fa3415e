/*
 * Switches the menu list and the library list together between an old and a new state. The
 * constructor reads both old lists and both current rows from the window's controllers, so neither
 * list may be changed before the step is built. undo() and redo() pass their four values to
 * apply(), and pushing the step on a QUndoStack runs redo() for the first time.
 */
#include "configure/lists/undo_move_command_between_lists.h"

#include "configure/app/norvales_app.h"
#include "configure/lists/commands_list_controller.h"

UndoMoveCommandBetweenLists::UndoMoveCommandBetweenLists(const QString &text, NorvalesApp *window,
                                                         CommandsList new_menu_commands,
                                                         CommandsList new_library_commands,
                                                         int new_menu_index, int new_library_index)
    : QUndoCommand(text), window_(window),
      old_menu_commands_(window->menu_controller()->commands()),
      old_library_commands_(window->library_controller()->commands()),
      old_menu_index_(window->menu_controller()->current_index()),
      old_library_index_(window->library_controller()->current_index()),
      new_menu_commands_(std::move(new_menu_commands)),
      new_library_commands_(std::move(new_library_commands)), new_menu_index_(new_menu_index),
      new_library_index_(new_library_index) {}

UndoMoveCommandBetweenLists::~UndoMoveCommandBetweenLists() = default;

void UndoMoveCommandBetweenLists::undo() {
  apply(old_menu_commands_, old_library_commands_, old_menu_index_, old_library_index_);
}

void UndoMoveCommandBetweenLists::redo() {
  apply(new_menu_commands_, new_library_commands_, new_menu_index_, new_library_index_);
}

void UndoMoveCommandBetweenLists::apply(const CommandsList &menu_commands,
                                        const CommandsList &library_commands, int menu_index,
                                        int library_index) {
  CommandsListController *menu = window_->menu_controller();
  CommandsListController *library = window_->library_controller();
  // Both lists are replaced before either row is made current, so by the time a selection is set
  // the moved command is already gone from one list and present in the other.
  menu->set_commands(menu_commands);
  library->set_commands(library_commands);
  menu->set_current_command(menu_commands.at(menu_index), menu_index);
  library->set_current_command(library_commands.at(library_index), library_index);
}
