/*
 * Presents the live rows to a view and turns what the user edits there into undo steps. For
 * reading, data() builds text, icons, fonts and colours from the row's command, and the colours
 * also from the window's selected items. Changes go the other way: setData() and dropMimeData()
 * lead to a new list that is pushed on the controller's undo stack, and rows_ itself is not
 * touched there. After the start, rows_ is replaced as a whole in reset_commands(). saved_ is the
 * state that is_modified() compares the rows with.
 */
#include "configure/lists/commands_list_model.h"

#include "commands/pelorin_command.h"
#include "configure/app/configure_app.h"
#include "configure/app/norvales_app.h"
#include "configure/app/qt_text.h"
#include "configure/editor/builtin_command_info.h"
#include "configure/lists/commands_list_controller.h"
#include "configure/lists/undo_change_stored_commands_list.h"
#include "configure/lists/undo_select_stored_command.h"
#include "configure/widgets/palette.h"
#include "core/items_set.h"

#include <QApplication>
#include <QDataStream>
#include <QFont>
#include <QIODevice>
#include <QMimeData>
#include <QUndoStack>

#include <algorithm>
#include <numeric>
#include <set>

// The controller is also the QObject parent, so it deletes the model. The icons are made once here
// because data() hands them out again and again while the view paints.
CommandsListModel::CommandsListModel(CommandsListController *controller)
    : QAbstractTableModel(controller), controller_(controller),
      unsaved_icon_(configure_icon("unsaved")), previous_run_icon_(configure_icon("no_save")) {}

int CommandsListModel::rowCount(const QModelIndex &parent) const {
  // A flat table: rows have no children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int CommandsListModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

// With no items selected in the window, every command counts as offered. Otherwise a built-in
// command is judged by its type and a Pelorin command by its own should_show(). The type test has
// to come before the cast, which is valid for that one type only.
bool CommandsListModel::is_offered(const NVCommandBase &command) const {
  const std::shared_ptr<NVItemsSet> &items = controller_->window()->selected_items();
  if (!items || items->selected().empty()) return true;
  if (command.command_type() != NVCommandBase::Pelorin)
    return BuiltinCommandInfo::is_shown_for(command.command_type(), *items);
  return static_cast<const PelorinCommand &>(command).should_show(*items);
}

QVariant CommandsListModel::foreground(const NVCommandBase *command) const {
  QColor color = command_text_color();
  // The order of the tests decides which colour wins: an unnamed Pelorin command that is not
  // offered gets the hidden colour, not the unnamed one. A row without a command keeps the plain
  // text colour.
  if (command != nullptr) {
    const bool offered = is_offered(*command);
    if (command->command_type() != NVCommandBase::Pelorin)
      color = offered ? builtin_command_text_color() : builtin_command_hidden_text_color();
    else if (!offered)
      color = command_hidden_text_color();
    else if (command->name().empty())
      color = unnamed_command_text_color();
  }
  return QBrush(color);
}

QVariant CommandsListModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid()) return {};
  const NVCommandBase *command = rows_.get(index.row());
  if (role == Qt::ForegroundRole) return foreground(command);
  if (command == nullptr) return {};
  const int column = index.column();

  if (role == Qt::FontRole) {
    // The column is tested before the name, so the dots of an unnamed command stay large and bold
    // instead of turning italic.
    if (column == MoreColumn) {
      QFont font = QApplication::font();
      font.setPointSizeF(font.pointSizeF() + 10);
      font.setWeight(QFont::Bold);
      return font;
    }
    if (command->name().empty()) {
      QFont font = QApplication::font();
      font.setItalic(true);
      return font;
    }
    return {};
  }

  switch (column) {
  case StatusColumn:
    // Being temporary only picks the icon and the tip; a temporary command without changes still
    // has an empty status cell.
    if (!command->is_modified()) return {};
    if (role == Qt::DecorationRole)
      return command->is_temporary() ? previous_run_icon_ : unsaved_icon_;
    if (role == Qt::ToolTipRole)
      return command->is_temporary() ? tr("This command has changes from a previous session")
                                     : tr("This command has unsaved changes");
    return {};
  case NameColumn:
    if (role == Qt::DisplayRole) {
      QString text = CommandsListController::command_display_name(*command);
      if (command->is_temporary()) {
        if (!text.isEmpty()) text += QLatin1Char(' ');
        text += QStringLiteral("(uncommitted changes)");
      }
      return text;
    }
    if (role == Qt::EditRole) return to_qstring(command->name());
    if (role == Qt::ToolTipRole) {
      const QString type_name = CommandsListController::command_type_name(command->command_type());
      if (command->command_type() == NVCommandBase::Pelorin) return type_name;
      return tr("Built-in Command:") + QLatin1Char(' ') + type_name;
    }
    return {};
  case MoreColumn:
    if (role == Qt::DisplayRole) return QString(QChar(0x22EF));
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    return {};
  default:
    return {};
  }
}

bool CommandsListModel::setData(const QModelIndex &index, const QVariant &value, int role) {
  if (role != Qt::EditRole || index.column() != NameColumn || value.typeId() != QMetaType::QString)
    return false;
  const NVCommandBase *command = rows_.get(index.row());
  const std::u16string name = to_u16string(value.toString());
  // Closing the editor with the same text ends here. Without this test, rename() would still see a
  // difference in a filled singular name and push a step that clears it.
  if (command == nullptr || name == command->name()) return false;
  // An in-place rename clears the singular name: it follows the new name.
  return rename(index.row(), name, std::u16string());
}

QVariant CommandsListModel::headerData(int, Qt::Orientation, int) const {
  return {};
}

Qt::ItemFlags CommandsListModel::flags(const QModelIndex &index) const {
  Qt::ItemFlags result = QAbstractTableModel::flags(index);
  // Only the area outside the cells takes drops. The rows themselves refuse them, so a drop lands
  // between two rows or at the end.
  if (!index.isValid()) return result | Qt::ItemIsDropEnabled;
  result |= Qt::ItemIsDragEnabled;
  if (index.column() == NameColumn) result |= Qt::ItemIsEditable;
  return result;
}

Qt::DropActions CommandsListModel::supportedDropActions() const {
  return Qt::MoveAction;
}

// Works on row numbers alone. Moving rows 1 and 3 of 5 before row 4 starts from 0 1 2 3 4, leaves
// 0 2 4 once both are taken out, lowers the drop position from 4 to 2, and gives 0 2 1 3 4. Rows
// out of range and repeats are dropped first, since each number left is erased exactly once.
std::vector<int> CommandsListModel::drop_permutation(int n, std::vector<int> moved_rows,
                                                     int drop_row) {
  std::erase_if(moved_rows, [n](int row) { return row < 0 || row >= n; });
  std::sort(moved_rows.begin(), moved_rows.end());
  moved_rows.erase(std::unique(moved_rows.begin(), moved_rows.end()), moved_rows.end());
  if (drop_row < 0 || drop_row > n) drop_row = n;
  std::vector<int> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  // Goes from the highest row down, so that an erase does not shift the rows still to be erased.
  // Each moved row above the drop point leaves one place fewer before it, hence the decrement.
  for (auto it = moved_rows.rbegin(); it != moved_rows.rend(); ++it) {
    order.erase(order.begin() + *it);
    if (*it < drop_row) --drop_row;
  }
  order.insert(order.begin() + drop_row, moved_rows.begin(), moved_rows.end());
  return order;
}

bool CommandsListModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int,
                                     const QModelIndex &) {
  if (action != Qt::MoveAction || data == nullptr) return false;
  const QStringList types = mimeTypes();
  if (types.isEmpty() || !data->hasFormat(types.first())) return false;

  QByteArray encoded = data->data(types.first());
  QDataStream stream(&encoded, QIODevice::ReadOnly);
  // Qt encodes a dragged row once per cell, so its number comes several times. The set keeps it
  // once and in ascending order, which makes rows.front() the topmost moved row, the one that
  // becomes current. Nothing is changed until the whole stream has been read without an error.
  std::set<int> moved;
  while (!stream.atEnd()) {
    int source_row = 0, source_column = 0;
    QMap<int, QVariant> roles;
    stream >> source_row >> source_column >> roles;
    if (stream.status() != QDataStream::Ok) return false;
    moved.insert(source_row);
  }
  if (moved.empty()) return false;

  const int n = rowCount();
  std::vector<int> rows(moved.begin(), moved.end());
  reorder_rows(drop_permutation(n, rows, row < 0 ? n : row), rows.front());
  // The rows change only through the undo step; the view's removal of the
  // dragged rows afterwards finds nothing to remove.
  return true;
}

void CommandsListModel::set_saved_commands(const CommandsList &commands) {
  // The rows are clones so that a change made to a row's command does not reach saved_ too, which
  // would hide it from is_modified(). No reset is signalled, so a view already attached would not
  // notice the new rows.
  saved_ = commands;
  rows_.assign_clones(saved_);
}

CommandsList CommandsListModel::stored_rows() const {
  CommandsList stored;
  for (const auto &command : rows_)
    if (!command->is_temporary()) stored.push_back(command);
  return stored;
}

void CommandsListModel::mark_saved() {
  CommandsList stored = stored_rows();
  saved_.assign_clones(stored);
  stored.commit_all();
  // With no rows, the last row would be -1 and the signal would carry invalid indexes.
  if (!rows_.empty())
    Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1), {Qt::DecorationRole});
}

bool CommandsListModel::is_modified() const {
  return rows_ != saved_;
}

bool CommandsListModel::rename(int row, const std::u16string &name, const std::u16string &name1) {
  CommandsList copy = rows_;
  const std::shared_ptr<NVCommandBase> command = copy.at(row);
  if (!command) return false;
  if (command->name() == name && command->name1() == name1) return false;
  // The command in the list stays as it is, and a renamed clone takes its place in the copied
  // list. push() runs the step at once, so the new name is applied by the time this returns.
  std::shared_ptr<NVCommandBase> renamed = command->clone();
  renamed->set_name(name);
  renamed->set_name1(name1);
  copy.replace(row, renamed);
  controller_->undo_stack()->push(new UndoChangeStoredCommandsList(
      tr("Rename Stored Command"), controller_, std::move(copy), row));
  return true;
}

void CommandsListModel::commit_changes(int row) {
  const std::shared_ptr<NVCommandBase> command = rows_.at(row);
  if (!command || !command->is_temporary()) return;
  CommandsList copy = rows_;
  copy.replace(row, command->clone()); // a clone is never temporary
  controller_->undo_stack()->push(
      new UndoChangeStoredCommandsList(tr("Commit Changes"), controller_, std::move(copy), row));
}

void CommandsListModel::reorder_rows(const std::vector<int> &permutation, int first_row) {
  CommandsList reordered;
  // Finds where first_row ends up, so that the same command can stay current: with the permutation
  // 0 2 1 3 4 and first_row 1, new_index becomes 2.
  int new_index = first_row;
  for (std::size_t i = 0; i < permutation.size(); ++i) {
    reordered.push_back(rows_.at(permutation[i]));
    if (permutation[i] == first_row) new_index = static_cast<int>(i);
  }
  QUndoStack *stack = controller_->undo_stack();
  // The macro makes both steps a single undo for the user. Undo runs them backwards: the order is
  // restored first, then the selection step is undone.
  stack->beginMacro(tr("Undo Reorder Commands"));
  stack->push(new UndoSelectStoredCommand(QString(), controller_, first_row));
  stack->push(
      new UndoChangeStoredCommandsList(QString(), controller_, std::move(reordered), new_index));
  stack->endMacro();
}

// A model reset also makes the selection model forget its current row and selection, without its
// usual signals, so a caller that wants them kept has to set them again.
void CommandsListModel::reset_commands(const CommandsList &commands) {
  beginResetModel();
  rows_ = commands;
  endResetModel();
}

void CommandsListModel::refresh_row(int row) {
  if (row < 0 || row >= rowCount()) return;
  Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

// Serves changes that come from outside the rows, such as other selected items in the window,
// which alter the text colours through is_offered() while the commands stay the same.
void CommandsListModel::refresh_all() {
  if (rows_.empty()) return;
  Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}
