// Undo step: commands moved between the context-menu list and the library;
// both lists and both current rows change together.
#pragma once

#include "commands/commands_list.h"

#include <QUndoCommand>

class NorvalesApp;

class UndoMoveCommandBetweenLists : public QUndoCommand {
public:
  UndoMoveCommandBetweenLists(const QString &text, NorvalesApp *window,
                              CommandsList new_menu_commands, CommandsList new_library_commands,
                              int new_menu_index, int new_library_index);
  ~UndoMoveCommandBetweenLists() override;

  void undo() override;
  void redo() override;

private:
  void apply(const CommandsList &menu_commands, const CommandsList &library_commands,
             int menu_index, int library_index);

  NorvalesApp *window_;
  CommandsList old_menu_commands_;
  CommandsList old_library_commands_;
  int old_menu_index_;
  int old_library_index_;
  CommandsList new_menu_commands_;
  CommandsList new_library_commands_;
  int new_menu_index_;
  int new_library_index_;
};
