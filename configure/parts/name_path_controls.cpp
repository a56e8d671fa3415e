/*
 * Builds the settings panels for a name part and a path part and carries values both ways between
 * widgets and part. build_controls must run first, since it creates the widgets that
 * update_from_part fills from the part. The slots go the other way: each hands push_setting a
 * setter, the new value and a translated label. The index of a type combo doubles as the enum
 * number of the type, so the order of its entries must match the enum. In the path panel, the
 * part's type and limit flag also decide which controls are enabled.
 */
#include "configure/parts/name_path_controls.h"

#include "configure/app/qt_text.h"
#include "configure/app/qt_version_shims.h"
#include "configure/parts/nv_int_edit.h"
#include "configure/widgets/variable_size_text_edit.h"
#include "core/item_part_path.h"
#include "core/item_part_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

QLayout *NameControlsWidget::build_controls() {
  QVBoxLayout *layout = new_column();
  type_combo_ = new QComboBox(this);
  type_combo_->addItems(
      {tr("Name and Extension"), tr("Name Only (No Extension)"), tr("Extension Only")});
  case_combo_ = new_case_combo();
  QLabel *type_label = new_field_label(tr("Type: "));
  QLabel *case_label = new_field_label(tr("Case: "));
  layout->addLayout(row_of({type_label, type_combo_}));
  layout->addLayout(row_of({case_label, case_combo_}));
  layout->addStretch();
  align_columns({type_label, case_label}, {type_combo_, case_combo_});
  // Connected after the combo is filled, because adding items to an empty combo moves its index
  // from -1 to 0 and would already call the slot.
  connect(type_combo_, &QComboBox::currentIndexChanged, this,
          &NameControlsWidget::name_type_changed);
  connect(case_combo_, &QComboBox::currentIndexChanged, this,
          &NameControlsWidget::case_type_changed);
  return layout;
}

void NameControlsWidget::update_from_part() {
  const auto *name = part_as<ItemPartName>();
  if (!name) return;
  // The selector type (3) is not offered: the combo then shows no entry, and
  // the part keeps its type until the user picks one.
  const int type = name->name_type();
  if (type >= 0 && type <= 3) set_combo_index(type_combo_, type);
  set_case_combo(case_combo_, name->case_type());
}

void NameControlsWidget::name_type_changed(int index) {
  // An index outside 0 to 3 becomes 0, the first entry; a combo reports -1 when nothing is
  // selected.
  const auto type = static_cast<ItemPartName::NameType>(index >= 0 && index <= 3 ? index : 0);
  push_setting<ItemPartName>(&ItemPartName::set_name_type, type, tr("Change Name Type"));
}

void NameControlsWidget::case_type_changed(int index) {
  const CaseType type = case_at(index);
  push_setting<ItemPartName>(&ItemPartName::set_case_type, type, tr("Change Name Case"));
}

QLayout *PathControlsWidget::build_controls() {
  QVBoxLayout *layout = new_column();
  type_combo_ = new QComboBox(this);
  type_combo_->addItems({tr("Full Path"), tr("Path to Parent Folder Only"),
                         tr("Path Without Drive"), tr("Drive Only"), tr("Drive Letter Only"),
                         tr("Link Target")});
  QLabel *type_label = new_field_label(tr("Type: "));
  // This label and max_label_ are members, unlike the other two, because update_enabled_controls
  // greys them together with their fields.
  separator_label_ = new_field_label(tr("Separator: "));
  separator_edit_ = new VariableSizeTextEdit(this);
  limit_check_box_ = new QCheckBox(tr("Limit Number of Parent Folders"), this);
  max_label_ = new QLabel(tr("Maximum Number of Parent Folders: "), this);
  // The range takes effect when editing ends: a field the user has emptied or set to 0 becomes 1
  // on Enter or loss of focus.
  max_edit_ = new NVIntEdit(1, 1000, this);
  max_edit_->setMaximumWidth(50);
  case_combo_ = new_case_combo();
  QLabel *case_label = new_field_label(tr("Case: "));

  layout->addLayout(row_of({type_label, type_combo_}));
  layout->addLayout(row_of({separator_label_, separator_edit_}));
  layout->addSpacing(10);
  layout->addLayout(row_of({limit_check_box_}));
  layout->addLayout(row_of({max_label_, max_edit_}));
  layout->addSpacing(10);
  layout->addLayout(row_of({case_label, case_combo_}));
  layout->addStretch();
  align_columns({type_label, separator_label_, case_label}, {type_combo_, case_combo_},
                {separator_edit_});

  connect(type_combo_, &QComboBox::currentIndexChanged, this,
          &PathControlsWidget::path_type_changed);
  connect(separator_edit_, &QTextEdit::textChanged, this,
          &PathControlsWidget::separator_text_changed);
  qt_shims::connect_check_state_changed(limit_check_box_, this,
                                        &PathControlsWidget::limit_num_parent_folders_changed);
  // textEdited stays silent on setText, so loading a part does not come back as a change.
  // NVIntEdit emits it by hand after correcting a number, so the corrected value reaches the slot
  // too.
  connect(max_edit_, &QLineEdit::textEdited, this, &PathControlsWidget::num_parent_folders_changed);
  connect(case_combo_, &QComboBox::currentIndexChanged, this,
          &PathControlsWidget::case_type_changed);
  return layout;
}

void PathControlsWidget::update_from_part() {
  const auto *path = part_as<ItemPartPath>();
  if (!path) return;
  const int type = path->path_type();
  if (type >= 0 && type <= 5) set_combo_index(type_combo_, type);
  separator_edit_->set_text(path->separator_text());
  set_check_box(limit_check_box_, path->limit_num_parents());
  // The field reports only the user's edits, never a text set here.
  max_edit_->setText(QStringLiteral("%1").arg(path->num_parents()));
  set_case_combo(case_combo_, path->case_type());
  // The loaded part may have another type or limit flag than the one shown before, so the enabled
  // state is worked out again.
  update_enabled_controls();
}

// Reads the type and the flag from the part, not from the widgets, so a slot that changes either
// must push its setting before calling this.
void PathControlsWidget::update_enabled_controls() {
  const auto *path = part_as<ItemPartPath>();
  if (!path) return;
  const int type = path->path_type();
  const bool separator = type != ItemPartPath::DriveLetterOnly;
  const bool limit = type == ItemPartPath::FullPath || type == ItemPartPath::PathToParentFolder ||
                     type == ItemPartPath::PathNoDrive;
  separator_label_->setEnabled(separator);
  separator_edit_->setEnabled(separator);
  limit_check_box_->setEnabled(limit);
  // The maximum needs both a type that allows the limit and the limit switched on. A full path
  // with the limit off leaves the check box enabled but greys this label and its field.
  max_label_->setEnabled(limit && path->limit_num_parents());
  max_edit_->setEnabled(limit && path->limit_num_parents());
}

void PathControlsWidget::path_type_changed(int index) {
  const auto type = static_cast<ItemPartPath::PathType>(index >= 0 && index <= 5 ? index : 0);
  push_setting<ItemPartPath>(&ItemPartPath::set_path_type, type, tr("Change Path Type"));
  update_enabled_controls();
}

void PathControlsWidget::separator_text_changed() {
  // The real text, never the visible marks.
  push_setting<ItemPartPath>(&ItemPartPath::set_separator_text, separator_edit_->u16_text(),
                             tr("Change Separator"), 3000);
}

void PathControlsWidget::limit_num_parent_folders_changed(Qt::CheckState state) {
  // Anything but unchecked counts as on, including a partially checked box.
  const bool limit = state != Qt::Unchecked;
  push_setting<ItemPartPath>(&ItemPartPath::set_limit_num_parents, limit,
                             tr("Change Limit Parent Folders"));
  update_enabled_controls();
}

void PathControlsWidget::num_parent_folders_changed(const QString &text) {
  // Text that is no int gives 0, so clearing the field pushes 0 until the end of editing puts 1 in
  // its place.
  const int count = text.toInt(nullptr, 10);
  push_setting<ItemPartPath>(&ItemPartPath::set_num_parents, count,
                             tr("Change Number of Parent Folders"), 3001);
}

void PathControlsWidget::case_type_changed(int index) {
  const CaseType type = case_at(index);
  push_setting<ItemPartPath>(&ItemPartPath::set_case_type, type, tr("Change Path Case"));
}
