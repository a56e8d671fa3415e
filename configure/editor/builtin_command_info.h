// What the window knows about each built-in command type: its names, what it
// does, and when File Explorer offers it.
#pragma once

#include <QString>

#include <list>

class NVItemsSet;

enum class BuiltinShowCondition : int {
  Always = 0,
  OneItemClipboardName = 1,
  FolderSelected = 2,
  OneFile = 3,
  SeveralItems = 4,
};

struct BuiltinCommandInfo {
  int type = 0;
  QString name;
  QString singular_name;
  QString description;
  QString show_condition_text;
  BuiltinShowCondition condition = BuiltinShowCondition::Always;

  // A type outside the table gives the "Invalid" row.
  static BuiltinCommandInfo for_type(int type);
  // The types the gallery offers (1, 2, 3, 4 and 7), in table order.
  static std::list<BuiltinCommandInfo> listed_commands();
  static QString show_condition_text_of(BuiltinShowCondition condition);
  // Whether the window counts the entry as offered for these items (the
  // clipboard is not looked at).
  static bool is_shown_for(int type, NVItemsSet &items);
};
