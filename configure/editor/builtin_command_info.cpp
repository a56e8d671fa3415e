/*
 * Answers questions about built-in commands from one static table in which the row index is the
 * command type. A type is first mapped to a row, with numbers outside the known range going to the
 * last row, and the row's texts are then translated into a BuiltinCommandInfo. The same condition
 * value in a row gives both the sentence shown to the user and the test against the selected
 * items, so the two switches have to be kept in step.
 */
#include "configure/editor/builtin_command_info.h"

#include "core/items_set.h"

#include <QCoreApplication>

#include <iterator>

namespace {

// One command's entry, holding untranslated texts so that the table can be built before any
// translator is installed.
struct Row {
  const char *name;
  // Null where the command has no separate singular form; it then becomes an empty string.
  const char *singular_name;
  const char *description;
  BuiltinShowCondition condition;
  // Whether listed_commands includes the row; for_type finds it either way.
  bool listed;
};

// The order is part of the meaning: moving or inserting a row changes the type number of those
// after it. A new command goes just before "Invalid", which must stay last. QT_TRANSLATE_NOOP only
// marks a text for translation, and its context must match the one used in translated().
const Row rows[] = {
    {QT_TRANSLATE_NOOP("BuiltinCommandInfo", "Pelorin"),
     QT_TRANSLATE_NOOP("BuiltinCommandInfo", "Pelorin"),
     QT_TRANSLATE_NOOP("BuiltinCommandInfo",
                       "Copies just the names of each selected file or folder, one per line."),
     BuiltinShowCondition::Always, false},
    {QT_TRANSLATE_NOOP("BuiltinCommandInfo", "Multi Rename"), nullptr,
     QT_TRANSLATE_NOOP("BuiltinCommandInfo",
                       "Brings up a dialog that lets you make simple changes to the names of all "
                       "the selected files, such as changing all the text the filenames have in "
                       "common."),
     BuiltinShowCondition::SeveralItems, true},
    {QT_TRANSLATE_NOOP("BuiltinCommandInfo", "Paste Filename"), nullptr,
     QT_TRANSLATE_NOOP("BuiltinCommandInfo",
                       "Renames the selected file with the name from the clipboard."),
     BuiltinShowCondition::OneItemClipboardName, true},
    {QT_TRANSLATE_NOOP("BuiltinCommandInfo", "Paste Filename (No Ext.)"), nullptr,
     QT_TRANSLATE_NOOP("BuiltinCommandInfo",
                       "Renames the selected file with the name from the clipboard but leaves the "
                       "file extension unchanged."),
     BuiltinShowCondition::OneItemClipboardName, true},
    {QT_TRANSLATE_NOOP("BuiltinCommandInfo", "Pelorin and Delete"), nullptr,
     QT_TRANSLATE_NOOP("BuiltinCommandInfo",
                       "Copies the name of the selected file, then deletes it. This can be used to "
                       "replace one file with another, by using <i>Pelorin and Delete</i> on the "
                       "file to replace, then <i>Paste Filename</i> on the replacement file."),
     BuiltinShowCondition::OneFile, true},
    {QT_TRANSLATE_NOOP("BuiltinCommandInfo", "Extract Folders"),
     QT_TRANSLATE_NOOP("BuiltinCommandInfo", "Extract Folder"),
     QT_TRANSLATE_NOOP("BuiltinCommandInfo",
                       "Moves all the files and subfolders in the selected folder into the parent "
                       "folder, then deletes the selected folder."),
     BuiltinShowCondition::FolderSelected, false},
    {QT_TRANSLATE_NOOP("BuiltinCommandInfo", "Delete Empty Folders"), nullptr,
     QT_TRANSLATE_NOOP("BuiltinCommandInfo",
                       "Scans the selected folder(s) and deletes any empty folders found."),
     BuiltinShowCondition::FolderSelected, false},
    {QT_TRANSLATE_NOOP("BuiltinCommandInfo", "More Commands..."), nullptr,
     QT_TRANSLATE_NOOP(
         "BuiltinCommandInfo",
         "Opens this dialog where you can browse the command gallery, select from the "
         "stored commands, and adjust the options as required."),
     BuiltinShowCondition::Always, true},
    {QT_TRANSLATE_NOOP("BuiltinCommandInfo", "Invalid"), nullptr,
     QT_TRANSLATE_NOOP("BuiltinCommandInfo", "Error: invalid command type."),
     BuiltinShowCondition::Always, false},
};

// With the nine rows above this is 8, so the valid types are 0 to 7.
constexpr int invalid_row = static_cast<int>(std::size(rows)) - 1;

// Looks the text up at each call, so the result follows the translators installed at that moment.
QString translated(const char *text) {
  return text == nullptr ? QString() : QCoreApplication::translate("BuiltinCommandInfo", text);
}

// The row must already be in range, as the table is indexed without a check. The row is also
// returned as the type, so an unknown type 20 comes back as 8.
BuiltinCommandInfo info_of_row(int row) {
  const Row &r = rows[row];
  return {row,
          translated(r.name),
          translated(r.singular_name),
          translated(r.description),
          BuiltinCommandInfo::show_condition_text_of(r.condition),
          r.condition};
}

// Type 7 stays 7, while -1, 8 and 20 all give 8.
int row_of_type(int type) {
  return type >= 0 && type < invalid_row ? type : invalid_row;
}

} // namespace

BuiltinCommandInfo BuiltinCommandInfo::for_type(int type) {
  return info_of_row(row_of_type(type));
}

std::list<BuiltinCommandInfo> BuiltinCommandInfo::listed_commands() {
  std::list<BuiltinCommandInfo> result;
  for (int row = 0; row < static_cast<int>(std::size(rows)); ++row)
    if (rows[row].listed) result.push_back(info_of_row(row));
  return result;
}

// Always falls to the default and gives an empty string, which the description page takes as a
// sign to leave the sentence out.
QString BuiltinCommandInfo::show_condition_text_of(BuiltinShowCondition condition) {
  switch (condition) {
  case BuiltinShowCondition::OneItemClipboardName:
    return QCoreApplication::translate(
        "BuiltinCommandInfo",
        "Only shown if exactly one file is selected and the clipboard contains text that is valid "
        "for a filename.");
  case BuiltinShowCondition::FolderSelected:
    return QCoreApplication::translate("BuiltinCommandInfo", "Only shown if a folder is selected.");
  case BuiltinShowCondition::OneFile:
    return QCoreApplication::translate("BuiltinCommandInfo",
                                       "Only shown if exactly one file is selected.");
  case BuiltinShowCondition::SeveralItems:
    return QCoreApplication::translate("BuiltinCommandInfo",
                                       "Only shown if more than one file is selected.");
  default:
    return QString();
  }
}

// Tests the selection against the condition of the type's row. An unknown type uses the "Invalid"
// row, whose condition is Always, and so gives true.
bool BuiltinCommandInfo::is_shown_for(int type, NVItemsSet &items) {
  const std::size_t count = items.selected().size();
  switch (rows[row_of_type(type)].condition) {
  case BuiltinShowCondition::OneItemClipboardName:
    return count == 1;
  case BuiltinShowCondition::FolderSelected:
    return items.has_folders();
  case BuiltinShowCondition::OneFile:
    // One selected item is not enough here: has_files must hold as well.
    return count == 1 && items.has_files();
  case BuiltinShowCondition::SeveralItems:
    // Two items pass, one or none does not.
    return count > 1;
  default:
    return true;
  }
}
