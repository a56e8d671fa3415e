/*
 * Keeps the table and the controller on the same row in both directions and offers the row menu. A
 * row the user makes current goes to the controller's select(); a change of the controller's index
 * comes back through selected_index_changed(), which moves the table. programmatic_selection_ is
 * set during that second path so that it does not start the first one again. Menu choices and the
 * Delete key end in controller calls, except the move to the other list, which is left to whoever
 * receives the signal.
 */
#include "configure/lists/commands_list_widget.h"

#include "configure/app/modal.h"
#include "configure/app/qt_text.h"
#include "configure/lists/change_command_name_dlg.h"
#include "configure/lists/commands_list_controller.h"
#include "configure/lists/commands_list_model.h"
#include "configure/lists/commands_table_view.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QVBoxLayout>

CommandsListWidget::CommandsListWidget(CommandsListController *controller, bool is_library,
                                       QWidget *parent)
    : QWidget(parent), view_(new CommandsTableView(this)), controller_(controller),
      is_library_(is_library) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);

  view_->setFrameShape(QFrame::NoFrame);
  view_->setModel(controller_->model());
  // Has to follow setModel(), which gives the view a selection model of its own that this call
  // replaces. The controller and the view then share one selection.
  view_->setSelectionModel(controller_->selection_model());
  view_->setDragEnabled(true);
  // The dragged data holds row numbers but not the list they belong to. Internal moves refuse
  // drags from other views, so the numbers refer to this list.
  view_->setDragDropMode(QAbstractItemView::InternalMove);
  view_->setDragDropOverwriteMode(false);
  view_->setDropIndicatorShown(true);
  view_->setDefaultDropAction(Qt::MoveAction);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view_->setShowGrid(false);
  // A name wider than its column is cut short on its one line (its whole text
  // is the tool tip), never wrapped onto lines that the row's height clips.
  view_->setWordWrap(false);
  view_->setTextElideMode(Qt::ElideRight);
  QHeaderView *header = view_->horizontalHeader();
  header->hide();
  header->setMinimumSectionSize(8);
  // The call for all sections comes first, because it would override the two fixed columns set
  // below. The name column takes what they leave: 244 pixels of a table 300 wide.
  header->setSectionResizeMode(QHeaderView::Stretch);
  header->setSectionResizeMode(CommandsListModel::StatusColumn, QHeaderView::Fixed);
  header->resizeSection(CommandsListModel::StatusColumn, 24);
  header->setSectionResizeMode(CommandsListModel::MoreColumn, QHeaderView::Fixed);
  header->resizeSection(CommandsListModel::MoreColumn, 32);

  connect(controller_->selection_model(), &QItemSelectionModel::currentChanged, this,
          &CommandsListWidget::current_index_changed);
  connect(view_, &CommandsTableView::delete_selected, this, &CommandsListWidget::delete_selected);
  connect(view_, &CommandsTableView::show_context_menu, this,
          &CommandsListWidget::show_context_menu);
  connect(view_, &QAbstractItemView::clicked, this, &CommandsListWidget::on_clicked);
  connect(controller_, &CommandsListController::current_command_index_changed, this,
          &CommandsListWidget::selected_index_changed);
}

// The row is -1 when the table has no current cell any more, and it is passed on as such.
void CommandsListWidget::current_index_changed(const QModelIndex &current, const QModelIndex &) {
  if (!programmatic_selection_) controller_->select(current.row());
}

void CommandsListWidget::delete_selected() {
  controller_->delete_selected();
}

void CommandsListWidget::duplicate_selected() {
  controller_->duplicate_selected();
}

void CommandsListWidget::export_selected_commands() {
  controller_->export_selected();
}

void CommandsListWidget::selected_index_changed() {
  const int index = controller_->current_index();
  // If the change began in the table, its row already matches. Returning here keeps a selection of
  // several rows, which set_current_row_alone() would cut down to one.
  if (index == view_->currentIndex().row() && index >= 0) return;
  if (index < 0) {
    // Rows can be selected while none is current, so both are checked. clear() drops both and
    // reports a changed current row, which the flag keeps from reaching select().
    if (view_->currentIndex().isValid() || controller_->selection_model()->hasSelection()) {
      programmatic_selection_ = true;
      controller_->selection_model()->clear();
      programmatic_selection_ = false;
    }
    return;
  }
  programmatic_selection_ = true;
  view_->set_current_row_alone(controller_->model()->index(index, 0));
  programmatic_selection_ = false;
}

void CommandsListWidget::on_clicked(const QModelIndex &index) {
  if (index.column() == CommandsListModel::MoreColumn) {
    // visualRect() is in viewport coordinates, so the viewport has to do the mapping to the
    // screen.
    const QRect cell = view_->visualRect(index);
    show_context_menu(view_->viewport()->mapToGlobal(cell.center()), index.row());
    return;
  }
  Q_EMIT item_clicked();
}

void CommandsListWidget::show_context_menu(QPoint position, int row) {
  if (row < 0 || row >= controller_->model()->rowCount()) return;
  // Comes before the count and the command are read, since selecting may change what they return.
  // The row check above also turns away -1, a click below the last row.
  controller_->select(row);
  const int selected = controller_->selected_row_count();
  const std::shared_ptr<NVCommandBase> command = controller_->command_at(row);

  QMenu menu(view_);
  QAction *duplicate = nullptr, *rename = nullptr, *move = nullptr, *commit = nullptr,
          *discard = nullptr;
  if (selected == 1 && controller_->can_duplicate()) duplicate = menu.addAction(tr("Duplicate"));
  if (selected == 1) rename = menu.addAction(tr("Rename"));
  QAction *remove = menu.addAction(tr("Delete"));
  QAction *exporting = menu.addAction(tr("Export..."));
  if (is_library_) {
    move = menu.addAction(tr("Move to Context Menu"));
  } else if (!controller_->selection_has_builtin()) {
    move = menu.addAction(tr("Move to Commands Library"));
  }
  // Commit acts on the clicked row alone, so it is offered with several rows selected too. Delete
  // and Export act on the whole selection.
  if (command && command->is_temporary()) commit = menu.addAction(tr("Commit Changes"));
  if (selected == 1 && command && command->differs_from_original())
    discard = menu.addAction(tr("Discard Changes"));

  QAction *chosen = modal::exec(menu, position);
  // Entries that were not added are still null. Without this return, closing the menu with three
  // rows selected would match the null duplicate and run it.
  if (chosen == nullptr) return;
  if (chosen == duplicate) {
    duplicate_selected();
  } else if (chosen == rename) {
    // The dialog supplies both the name and the singular name, whereas an edit in the cell clears
    // the singular one.
    ChangeCommandNameDlg dialog(*command, window());
    if (modal::exec(dialog) == QDialog::Accepted)
      controller_->rename(row, to_u16string(dialog.name()), to_u16string(dialog.singular_name()));
  } else if (chosen == remove) {
    delete_selected();
  } else if (chosen == exporting) {
    export_selected_commands();
  } else if (chosen == commit) {
    controller_->commit_changes(row);
  } else if (chosen == discard) {
    controller_->discard_changes(row);
  } else if (chosen == move) {
    Q_EMIT move_to_other_list_requested();
  }
}
