/*
 * Edits a folder filter through the base widget's type combo and pattern block, and turns the
 * choice into undo steps. Loading runs from a command into the controls while updating_ is set. An
 * edit runs the other way, from the controls through build_filter into a pushed step.
 */
#include "configure/filters/pl_folder_filter_widget.h"

#include "commands/pelorin_command.h"
#include "configure/app/qt_text.h"
#include "configure/filters/filter_settings.h"
#include "configure/filters/undo_filter_change.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopedValueRollback>

PLFolderFilterWidget::PLFolderFilterWidget(PLSectionWidget *section, QUndoStack *undo_stack,
                                           QWidget *parent)
    : PLFilterWidgetBase(section, undo_stack, parent) {
  // The positions are a contract: index 0 means no filter in this class, and 1 and 2 are what
  // wildcard_type_index and regex_type_index return.
  type_combo()->addItems({tr("None"), tr("Wildcard"), tr("Regex")});
  build_pattern_block(tr("Include only matching folders"), tr("Exclude matching folders"));
  finish_layout();
}

void PLFolderFilterWidget::describe(QString &type_name, QString &detail, bool &invalid) const {
  describe_pattern(type_name, detail, invalid);
}

void PLFolderFilterWidget::update_rows() {
  pattern_block()->setVisible(type_index() != 0);
  pattern_edit()->setPlaceholderText(QString());
  PLFilterWidgetBase::update_rows();
}

ItemFilter PLFolderFilterWidget::build_filter() const {
  return build_pattern_filter();
}

void PLFolderFilterWidget::push_undo(const QString &text) {
  push_step<UndoFolderFilterChange>(text, FolderFilterSettings{type_index() != 0, build_filter()});
}

void PLFolderFilterWidget::update_from_command(const PelorinCommand &command) {
  // The flag is put back on scope exit, so it covers the whole load, finish_load included.
  const QScopedValueRollback<bool> updating(updating_, true);
  begin_load(&command);
  if (command.folder_filter_enabled())
    load_pattern_filter(command.folder_filter());
  else
    type_combo()->setCurrentIndex(0);
  finish_load();
}
