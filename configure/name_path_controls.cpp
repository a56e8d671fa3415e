/*
 * Lays out the editing panels for name parts and path parts and ties their fields to the part
 * being edited. Data goes two ways: update_from_part() loads the fields from the part, and the
 * change handlers send a new value back through push_part_change(), which sets it on a copy and
 * pushes an undo step. Combo indexes are cast straight to the enum values, so the order of the
 * entries must match the enums. The path panel also greys out the fields that its current type
 * does not use.
 */
#include "configure/name_path_controls.h"

#include "configure/nv_int_edit.h"
#include "configure/qt_text.h"
#include "configure/qt_version_shims.h"
#include "configure/same_width_group.h"
#include "configure/variable_size_text_edit.h"
#include "core/case_conversion.h"
#include "core/item_part_path.h"
#include "core/item_part_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

void set_combo_index(QComboBox *combo, int index) {
  // Blocking the signals keeps a programmatic load from reaching the change handlers, which would
  // push an undo step for it. The blocker ends with the function, so later user edits are reported
  // again.
  const QSignalBlocker blocker(combo);
  combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

void set_check_box(QCheckBox *box, bool checked) {
  const QSignalBlocker blocker(box);
  box->setChecked(checked);
}

namespace {

// Must equal the number of entries from case_type_texts(), since it bounds the conversions between
// index and CaseType in both directions.
const int case_count = 11;

// An index outside 0 to 10, such as the -1 of a combo without a selection, becomes case 0.
CaseType case_at(int index) {
  return static_cast<CaseType>(index >= 0 && index < case_count ? index : 0);
}

// A row of a label (right-aligned), a field and a stretch.
QHBoxLayout *field_row(QLabel *label, QWidget *field) {
  auto *row = new QHBoxLayout;
  if (label) {
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(label);
  }
  row->addWidget(field);
  row->addStretch();
  return row;
}

QComboBox *case_combo_for(QWidget *parent) {
  auto *combo = new QComboBox(parent);
  combo->addItems(case_type_texts());
  return combo;
}

// A stored case outside the known range leaves the combo on the entry it already showed.
void set_case_combo(QComboBox *combo, CaseType type) {
  const int index = static_cast<int>(type);
  if (index >= 0 && index < case_count) set_combo_index(combo, index);
}

} // namespace

QLayout *NameControlsWidget::build_controls() {
  auto *layout = new QVBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  type_combo_ = new QComboBox(this);
  type_combo_->addItems(
      {tr("Name and Extension"), tr("Name Only (No Extension)"), tr("Extension Only")});
  case_combo_ = case_combo_for(this);
  auto *type_label = new QLabel(tr("Type: "), this);
  auto *case_label = new QLabel(tr("Case: "), this);
  layout->addLayout(field_row(type_label, type_combo_));
  layout->addLayout(field_row(case_label, case_combo_));
  layout->addStretch();
  // Labels and fields form separate groups, so that the rows line up as two columns although each
  // row has its own layout.
  SameWidthGroup labels, fields;
  labels.add(type_label);
  labels.add(case_label);
  fields.add(type_combo_);
  fields.add(case_combo_);
  labels.apply();
  fields.apply();
  // The handlers are connected after the combos have been filled: adding the first entry to an
  // empty combo makes it current and would already emit currentIndexChanged.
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
  // Type 3 passes this test, but the combo has only entries 0 to 2, so set_combo_index() turns it
  // into -1 and the combo goes blank. A type outside 0 to 3 leaves the combo untouched.
  if (type >= 0 && type <= 3) set_combo_index(type_combo_, type);
  set_case_combo(case_combo_, name->case_type());
}

void NameControlsWidget::name_type_changed(int index) {
  const auto type = static_cast<ItemPartName::NameType>(index >= 0 && index <= 3 ? index : 0);
  // The lambda captures the type by value and works on the copy it is handed, never on the live
  // part. The last argument is the merge id; -1 is the value QUndoCommand::id() uses for steps
  // that do not merge.
  push_part_change<ItemPartName>([type](ItemPartName *part) { part->set_name_type(type); },
                                 tr("Change Name Type"), -1);
}

void NameControlsWidget::case_type_changed(int index) {
  const CaseType type = case_at(index);
  push_part_change<ItemPartName>([type](ItemPartName *part) { part->set_case_type(type); },
                                 tr("Change Name Case"), -1);
}

QLayout *PathControlsWidget::build_controls() {
  auto *layout = new QVBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  type_combo_ = new QComboBox(this);
  type_combo_->addItems({tr("Full Path"), tr("Path to Parent Folder Only"),
                         tr("Path Without Drive"), tr("Drive Only"), tr("Drive Letter Only"),
                         tr("Link Target")});
  auto *type_label = new QLabel(tr("Type: "), this);
  separator_label_ = new QLabel(tr("Separator: "), this);
  separator_edit_ = new VariableSizeTextEdit(this);
  limit_check_box_ = new QCheckBox(tr("Limit Number of Parent Folders"), this);
  max_label_ = new QLabel(tr("Maximum Number of Parent Folders: "), this);
  max_edit_ = new NVIntEdit(1, 1000, this);
  max_edit_->setMaximumWidth(50);
  case_combo_ = case_combo_for(this);
  auto *case_label = new QLabel(tr("Case: "), this);

  layout->addLayout(field_row(type_label, type_combo_));
  layout->addLayout(field_row(separator_label_, separator_edit_));
  layout->addSpacing(10);
  layout->addLayout(field_row(nullptr, limit_check_box_));
  auto *max_row = new QHBoxLayout;
  max_row->addWidget(max_label_);
  max_row->addWidget(max_edit_);
  max_row->addStretch();
  layout->addLayout(max_row);
  layout->addSpacing(10);
  layout->addLayout(field_row(case_label, case_combo_));
  layout->addStretch();

  SameWidthGroup labels, fields;
  labels.add(type_label);
  labels.add(separator_label_);
  labels.add(case_label);
  fields.add(type_combo_);
  // The false makes the separator field take the common width without helping to set it, so the
  // two combos alone decide how wide the column is.
  fields.add(separator_edit_, false);
  fields.add(case_combo_);
  labels.apply();
  fields.apply();

  connect(type_combo_, &QComboBox::currentIndexChanged, this,
          &PathControlsWidget::path_type_changed);
  connect(separator_edit_, &QTextEdit::textChanged, this,
          &PathControlsWidget::separator_text_changed);
  qt_shims::connect_check_state_changed(limit_check_box_, this, [this](Qt::CheckState state) {
    limit_num_parent_folders_changed(state);
  });
  // textEdited is emitted for typing only, not for setText(), so loading the number does not come
  // back as an edit.
  connect(max_edit_, &QLineEdit::textEdited, this, &PathControlsWidget::num_parent_folders_changed);
  connect(case_combo_, &QComboBox::currentIndexChanged, this,
          &PathControlsWidget::case_type_changed);
  return layout;
}

void PathControlsWidget::update_from_part() {
  const auto *path = part_as<ItemPartPath>();
  if (!path) return;
  const int type = path->path_type();
  // The six entries cover types 0 to 5; for any other type the combo keeps its previous entry.
  if (type >= 0 && type <= 5) set_combo_index(type_combo_, type);
  separator_edit_->set_text(path->separator_text());
  set_check_box(limit_check_box_, path->limit_num_parents());
  {
    const QSignalBlocker blocker(max_edit_);
    max_edit_->setText(QStringLiteral("%1").arg(path->num_parents()));
  }
  set_case_combo(case_combo_, path->case_type());
  // This comes last and reads the part rather than the fields, so the enabled state follows the
  // loaded type and limit flag.
  update_enabled_controls();
}

void PathControlsWidget::update_enabled_controls() {
  const auto *path = part_as<ItemPartPath>();
  if (!path) return;
  const int type = path->path_type();
  const bool separator = type != ItemPartPath::DriveLetterOnly;
  // A folder limit applies to these three types only. For the others the check box and the number
  // are greyed out, while the separator stays usable unless the type is DriveLetterOnly.
  const bool limit = type == ItemPartPath::FullPath || type == ItemPartPath::PathToParentFolder ||
                     type == ItemPartPath::PathNoDrive;
  separator_label_->setEnabled(separator);
  separator_edit_->setEnabled(separator);
  limit_check_box_->setEnabled(limit);
  // The number needs both conditions: a type that can be limited and the limit switched on.
  max_label_->setEnabled(limit && path->limit_num_parents());
  max_edit_->setEnabled(limit && path->limit_num_parents());
}

void PathControlsWidget::path_type_changed(int index) {
  const auto type = static_cast<ItemPartPath::PathType>(index >= 0 && index <= 5 ? index : 0);
  push_part_change<ItemPartPath>([type](ItemPartPath *part) { part->set_path_type(type); },
                                 tr("Change Path Type"), -1);
  // The panel is not reloaded during its own push, since refresh_if_current() returns early then,
  // so the greying has to be brought up to date here.
  update_enabled_controls();
}

void PathControlsWidget::separator_text_changed() {
  // The real text, never the visible marks.
  push_part_change<ItemPartPath>(
      [this](ItemPartPath *part) { part->set_separator_text(separator_edit_->u16_text()); },
      tr("Change Separator"), 3000);
}

void PathControlsWidget::limit_num_parent_folders_changed(Qt::CheckState state) {
  // Anything but Unchecked counts as on, so a partially checked state would also set the limit.
  const bool limit = state != Qt::Unchecked;
  push_part_change<ItemPartPath>(
      [limit](ItemPartPath *part) { part->set_limit_num_parents(limit); },
      tr("Change Limit Parent Folders"), -1);
  update_enabled_controls();
}

void PathControlsWidget::num_parent_folders_changed(const QString &text) {
  // toInt() gives 0 when the text is empty or is not a number.
  const int count = text.toInt(nullptr, 10);
  push_part_change<ItemPartPath>([count](ItemPartPath *part) { part->set_num_parents(count); },
                                 tr("Change Number of Parent Folders"), 3001);
}

void PathControlsWidget::case_type_changed(int index) {
  const CaseType type = case_at(index);
  push_part_change<ItemPartPath>([type](ItemPartPath *part) { part->set_case_type(type); },
                                 tr("Change Path Case"), -1);
}
