// Export of commands as JSON text, {"menuCommands": [...]}, to the clipboard
// or to a ".json" file.
#pragma once

#include "commands/commands_list.h"

#include <QObject>
#include <QString>

class QWidget;

class CommandsExporter : public QObject {
public:
  // The parent widget is the parent of every dialog and message box.
  explicit CommandsExporter(QWidget *parent);

  // Asks where to, then delivers; true when the text was delivered.
  bool export_commands(const CommandsList &commands);
  bool copy_to_clipboard(const CommandsList &commands);
  bool save_to_file(const CommandsList &commands);

  // The export text, compact UTF-8 JSON.
  static std::string export_text(const CommandsList &commands);
  // A ".json" file name: the name as given when it ends in ".json" in any
  // case, else with ".json" added.
  static QString with_json_suffix(const QString &file_name);

private:
  QWidget *parent_widget_;
};
