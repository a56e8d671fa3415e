// Import of commands from JSON text, {"menuCommands": [...]}, taken from the
// clipboard first and otherwise from a file the user picks, merged into a
// command list.
#pragma once

#include "commands/commands_list.h"

#include <QObject>
#include <QString>

class QWidget;

class CommandsImporter : public QObject {
public:
  // Where the commands go: built-in entries belong to the context-menu list.
  enum class Target { MenuList, Library };

  // The parent widget is the parent of every dialog and message box.
  explicit CommandsImporter(QWidget *parent, Target target = Target::MenuList);

  // Reads, asks where to put the commands and merges them into the list;
  // true when the list changed.
  bool import_commands(CommandsList &target);
  // The commands of the first JSON object in the text (text around it is
  // ignored); false when the text holds no command data.
  static bool parse_commands(const QString &text, CommandsList &out);
  // Asks for a file and reads it; false (after a message) when that fails.
  bool read_file(CommandsList &out);

  // Removes from the target every built-in entry of a type that the imported
  // commands bring again.
  static void remove_replaced_builtins(const CommandsList &imported, CommandsList &target);
  // Keeps the first built-in entry of each type only, and none at all for the
  // library, so an import never puts a built-in entry where it cannot stay.
  static void drop_misplaced_builtins(CommandsList &imported, Target target);

private:
  QWidget *parent_widget_;
  Target target_;
};
