/*
 * Ties a stored command list to its selection, its current command and the window's undo stack.
 * User actions such as select(), delete_selected() and discard_changes() push undo steps, while
 * set_current_command() and set_commands() change the state directly and emit a signal. The
 * selected rows, which may be several, are separate from the one current command, tracked by
 * current_command_ and current_index_.
 */
#include "configure/lists/commands_list_controller.h"

#include "configure/app/norvales_app.h"
#include "configure/app/qt_text.h"
#include "configure/editor/command_controller_base.h"
#include "configure/editor/undo_discard_changes.h"
#include "configure/lists/commands_list_model.h"
#include "configure/lists/undo_change_stored_commands_list.h"
#include "configure/lists/undo_select_stored_command.h"

#include <QItemSelectionModel>
#include <QUndoStack>

#include <algorithm>

// The selection model is built on model_, so model_ must be initialised first, which depends on
// the declaration order in the class.
CommandsListController::CommandsListController(NorvalesApp *window)
    : QObject(window), window_(window), model_(new CommandsListModel(this)),
      selection_model_(new QItemSelectionModel(model_, this)) {}

QUndoStack *CommandsListController::undo_stack() const {
  return window_->undo_stack();
}

const CommandsList &CommandsListController::commands() const {
  return model_->commands();
}

std::shared_ptr<NVCommandBase> CommandsListController::command_at(int index) const {
  return commands().at(index);
}

// Returns a clone, so the caller can edit it without touching the held command; null when there is
// no current command.
std::shared_ptr<NVCommandBase> CommandsListController::current_command_copy() const {
  return current_command_ ? current_command_->clone() : nullptr;
}

// Makes no undo step and does not check the index. Both members are set before the signal, so
// listeners see a matching pair.
void CommandsListController::set_current_command(std::shared_ptr<NVCommandBase> command,
                                                 int index) {
  current_command_ = std::move(command);
  current_index_ = index;
  Q_EMIT current_command_index_changed();
}

void CommandsListController::set_current_index(int index) {
  if (index < 0 || index >= model_->rowCount()) return;
  set_current_command(command_at(index), index);
}

// Does not itself update the current command or index; a caller that shifts rows has to set them
// too.
void CommandsListController::set_commands(const CommandsList &commands) {
  model_->reset_commands(commands);
  Q_EMIT commands_list_changed();
}

void CommandsListController::select(int index) {
  // Selecting the current row again is ignored, which keeps empty steps off the undo stack.
  if (index < 0 || index >= model_->rowCount() || index == current_index_) return;
  undo_stack()->push(new UndoSelectStoredCommand(tr("Select Stored Command"), this, index));
}

std::vector<int> CommandsListController::selected_rows() const {
  std::vector<int> rows;
  for (const QModelIndex &index : selection_model_->selectedRows())
    rows.push_back(index.row());
  // Qt gives no useful order here, and the binary searches in split_by_selection() and
  // delete_selected() need sorted rows. Clicking row 4 and then row 1 yields 1, 4.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

// Appends to both lists without clearing them, so pass them in empty. List order is kept: with A,
// B, C and row 1 selected, selected gets B and rest gets A, C.
void CommandsListController::split_by_selection(CommandsList &selected, CommandsList &rest) const {
  const std::vector<int> rows = selected_rows();
  const CommandsList &all = commands();
  for (int row = 0; row < static_cast<int>(all.size()); ++row) {
    CommandsList &part = std::binary_search(rows.begin(), rows.end(), row) ? selected : rest;
    part.push_back(all[static_cast<std::size_t>(row)]);
  }
}

bool CommandsListController::selection_has_builtin() const {
  const std::vector<int> rows = selected_rows();
  return std::any_of(rows.begin(), rows.end(), [this](int row) {
    const auto command = command_at(row);
    return command && command->command_type() != NVCommandBase::Pelorin;
  });
}

void CommandsListController::delete_selected() {
  CommandsList removed, remaining;
  split_by_selection(removed, remaining);
  if (removed.empty()) return;
  int new_index = -1;
  if (current_index_ >= 0) {
    // The current row moves up by the number of deleted rows above it. With rows 1 and 3 deleted,
    // current row 5 becomes 3. If row 3 itself was current, it becomes 2, where old row 4 now
    // sits. The min() covers deletion at the end of the list and gives -1 when nothing remains.
    const std::vector<int> rows = selected_rows();
    const auto removed_above =
        std::lower_bound(rows.begin(), rows.end(), current_index_) - rows.begin();
    new_index = std::min(current_index_ - static_cast<int>(removed_above),
                         static_cast<int>(remaining.size()) - 1);
  }
  // push() runs the step's redo at once, so the rows and the new index have to be worked out
  // before it.
  undo_stack()->push(new UndoChangeStoredCommandsList(tr("Delete Command"), this,
                                                      std::move(remaining), new_index));
}

void CommandsListController::discard_changes(int row) {
  std::shared_ptr<NVCommandBase> command = command_at(row);
  if (!command) return;
  // The step is given the active controller, whichever row was passed in, along with that row's
  // stored command.
  undo_stack()->push(new UndoDiscardChanges(tr("Discard Changes"), window_->active_controller(),
                                            std::move(command)));
}

void CommandsListController::commit_changes(int row) {
  model_->commit_changes(row);
}

bool CommandsListController::rename(int row, const std::u16string &name,
                                    const std::u16string &name1) {
  return model_->rename(row, name, name1);
}

void CommandsListController::duplicate_selected() {
  window_->duplicate_command_btn_pressed();
}

void CommandsListController::export_selected() {
  CommandsList selected, rest;
  // The commands go out in list order, not in the order they were selected; with no selection the
  // window is not called.
  split_by_selection(selected, rest);
  if (!selected.empty()) window_->export_commands(selected);
}

// Matches by equals(), not by pointer, so a separate but equal command is found. The first match
// wins, and -1 means none.
int CommandsListController::find_command(const NVCommandBase &command) const {
  const CommandsList &rows = commands();
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i]->equals(command)) return static_cast<int>(i);
  return -1;
}

int CommandsListController::first_text_command_row() const {
  const CommandsList &rows = commands();
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i]->command_type() == NVCommandBase::Pelorin) return static_cast<int>(i);
  return -1;
}

bool CommandsListController::is_modified() const {
  return model_->is_modified();
}

bool CommandsListController::is_empty() const {
  return commands().empty();
}

// Looks for a Configure entry, the type shown to users as "More Commands...".
bool CommandsListController::has_more_commands_command() const {
  const CommandsList &rows = commands();
  return std::any_of(rows.begin(), rows.end(), [](const auto &command) {
    return command->command_type() == NVCommandBase::Configure;
  });
}

bool CommandsListController::can_duplicate() const {
  CommandControllerBase *active = window_->active_controller();
  // With no active controller there is nothing to duplicate, so the answer is false.
  return active != nullptr && active->can_duplicate();
}

int CommandsListController::selected_row_count() const {
  return static_cast<int>(selected_rows().size());
}

void CommandsListController::refresh_current_row() {
  model_->refresh_row(current_index_);
}

// Falls back in steps: the command's own name, then the type name for built-in commands, then
// "Unnamed". A nameless MultiRename shows as "Multi Rename", a nameless Pelorin command as
// "Unnamed".
QString CommandsListController::command_display_name(const NVCommandBase &command) {
  if (!command.name().empty()) return to_qstring(command.name());
  if (command.command_type() != NVCommandBase::Pelorin)
    return command_type_name(command.command_type());
  return tr("Unnamed");
}

QString CommandsListController::command_type_name(int type) {
  switch (type) {
  case NVCommandBase::Pelorin:
    return tr("Pelorin Stored Command");
  case NVCommandBase::MultiRename:
    return tr("Multi Rename");
  case NVCommandBase::PasteFilename:
    return tr("Paste Filename");
  case NVCommandBase::PasteFilenameNoExt:
    return tr("Paste Filename (No Ext.)");
  case NVCommandBase::PelorinAndDelete:
    return tr("Pelorin and Delete");
  case NVCommandBase::ExtractFolder:
    return tr("Extract Folder");
  case NVCommandBase::DeleteEmptyFolders:
    return tr("Delete Empty Folders");
  case NVCommandBase::Configure:
    return tr("More Commands...");
  default:
    // An unknown type gives an empty string, so a new command type needs its own case above to get
    // a label.
    return QString();
  }
}
