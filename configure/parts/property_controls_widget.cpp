/*
 * Fills a table from the example item and turns edits of the controls into changes to the property
 * part. Control runs two ways: a selected row or an edited control goes through a slot that pushes
 * a change, while update_from_part copies the part's state back into the controls. The value type
 * links them: it is worked out from the selected row, and 0 means that no row is selected or that
 * its property has no format to customise. The table, customise box and hide-empty flag are shared
 * by most methods, so build_controls has to run first.
 */
#include "configure/parts/property_controls_widget.h"

#include "configure/app/qt_text.h"
#include "configure/app/qt_version_shims.h"
#include "configure/editor/exemplar_item_provider.h"
#include "configure/parts/size_date_number_controls.h"
#include "core/item_part_property.h"
#include "core/shell_property.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

// The words of the value types that can be customised, by value type.
const char *const value_type_words[] = {nullptr,
                                        QT_TRANSLATE_NOOP("PropertyControlsWidget", "Number"),
                                        QT_TRANSLATE_NOOP("PropertyControlsWidget", "Date"),
                                        QT_TRANSLATE_NOOP("PropertyControlsWidget", "String"),
                                        QT_TRANSLATE_NOOP("PropertyControlsWidget", "Boolean"),
                                        QT_TRANSLATE_NOOP("PropertyControlsWidget", "Size"),
                                        QT_TRANSLATE_NOOP("PropertyControlsWidget", "Duration")};

} // namespace

// A row that shows and hides as one: a label and its combo.
QWidget *PropertyControlsWidget::labelled_row(QWidget *parent, const QString &label_text,
                                              QComboBox *combo) {
  // A combo may come here without a parent. Setting the layout on the row makes the row the parent
  // of the label and combo, so hiding or deleting the row takes both with it.
  auto *row = new QWidget(parent);
  QHBoxLayout *layout = row_of({new_field_label(label_text), combo});
  layout->setContentsMargins(0, 0, 0, 0);
  row->setLayout(layout);
  return row;
}

// Creates the widgets first, connects them second and fills the table last, because the fill needs
// table_ and the slots use nearly every widget made here.
QLayout *PropertyControlsWidget::build_controls() {
  QVBoxLayout *layout = new_column();
  hide_empty_check_box_ = new QCheckBox(tr("Hide Empty Values"), this);
  layout->addWidget(hide_empty_check_box_);

  // Starts with no rows. Column 0 shows the display name and carries the canonical name as user
  // data; column 1 shows the example value. Whole-row selection means one click selects both
  // cells.
  table_ = new QTableWidget(0, 2, this);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setStyleSheet(QStringLiteral("QTableWidget::item:selected{ background-color: #ace8f9; "
                                       "color: black; } QTableWidget{ outline: 0; }"));
  table_->verticalHeader()->hide();
  table_->setShowGrid(false);
  table_->setHorizontalHeaderLabels({tr("Property"), tr("Example Item Value")});
  QHeaderView *header = table_->horizontalHeader();
  header->setStyleSheet(QStringLiteral("QHeaderView::section{ font-weight: bold; }"));
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  header->setSectionsClickable(false);
  header->setSectionResizeMode(QHeaderView::ResizeToContents);
  header->setStretchLastSection(true);
  layout->addWidget(table_);

  customize_check_box_ = new QCheckBox(tr("Customize Format"), this);
  // Stays off until a row whose property has a nonzero value type is selected;
  // update_customize_after_selection and update_from_part switch it.
  customize_check_box_->setEnabled(false);
  layout->addWidget(customize_check_box_);

  // Holds the options for every value type at once. update_option_visibility shows the group that
  // fits the selected property, and the left margin sets the options in under the customise box.
  option_panel_ = new QWidget(this);
  auto *options = new QVBoxLayout(option_panel_);
  options->setContentsMargins(20, 0, 0, 0);
  number_check_box_ = new QCheckBox(tr("Add Thousands Separator"), option_panel_);
  options->addWidget(number_check_box_);
  date_format_combo_ = new QComboBox;
  date_format_combo_->addItems(date_format_texts("QObject"));
  date_row_ = labelled_row(option_panel_, tr("Date Format: "), date_format_combo_);
  options->addWidget(date_row_);
  leading_zeros_check_box_ = new QCheckBox(tr("Add Leading Zeros to Make 2 Digits"), option_panel_);
  options->addWidget(leading_zeros_check_box_);
  boolean_format_combo_ = new QComboBox;
  // The order is the stored value: Yes / No is 0, True / False is 1 and 1 / 0 is 2.
  // boolean_format_changed casts the index straight to the enum, so a reordered list would change
  // what gets saved.
  boolean_format_combo_->addItems(
      {QObject::tr("Yes / No"), QObject::tr("True / False"), QObject::tr("1 / 0")});
  boolean_row_ = labelled_row(option_panel_, tr("Boolean Format: "), boolean_format_combo_);
  options->addWidget(boolean_row_);
  case_combo_ = new_case_combo();
  case_row_ = labelled_row(option_panel_, tr("Case: "), case_combo_);
  options->addWidget(case_row_);

  size_group_ = new QWidget(option_panel_);
  auto *size_layout = new QVBoxLayout(size_group_);
  size_layout->setContentsMargins(0, 0, 0, 0);
  size_format_combo_ = new QComboBox;
  // These entries are also in value order, unlike the date formats above, whose index has to be
  // converted.
  size_format_combo_->addItems(size_format_texts("QObject"));
  size_layout->addWidget(labelled_row(size_group_, tr("Size Format: "), size_format_combo_));
  size_check_box_ = new QCheckBox(tr("Add Thousands Separator"), size_group_);
  size_layout->addWidget(size_check_box_);
  options->addWidget(size_group_);

  duration_group_ = new QWidget(option_panel_);
  auto *duration_layout = new QVBoxLayout(duration_group_);
  duration_layout->setContentsMargins(0, 0, 0, 0);
  rounding_check_box_ = new QCheckBox(tr("Round to Nearest Second"), duration_group_);
  duration_check_box_ = new QCheckBox(tr("Add Thousands Separator"), duration_group_);
  duration_layout->addWidget(rounding_check_box_);
  duration_layout->addWidget(duration_check_box_);
  options->addWidget(duration_group_);
  // Nothing is selected yet, so there is no value type to show options for.
  option_panel_->hide();
  layout->addWidget(option_panel_);
  layout->addStretch();

  // Connections come after the combos are filled. Adding the first entry to an empty combo moves
  // its index from -1 to 0, which would otherwise run slots such as date_format_changed while the
  // panel is still being built.
  connect(table_, &QTableWidget::itemSelectionChanged, this, &PropertyControlsWidget::type_changed);
  qt_shims::connect_check_state_changed(hide_empty_check_box_, this,
                                        &PropertyControlsWidget::hide_empty_values_changed);
  qt_shims::connect_check_state_changed(customize_check_box_, this,
                                        &PropertyControlsWidget::custom_format_changed);
  // The three boxes of the number, size and duration options set one setting.
  for (QCheckBox *box : {number_check_box_, size_check_box_, duration_check_box_})
    qt_shims::connect_check_state_changed(box, this,
                                          &PropertyControlsWidget::thousands_separator_changed);
  qt_shims::connect_check_state_changed(leading_zeros_check_box_, this,
                                        &PropertyControlsWidget::leading_zeros_changed);
  qt_shims::connect_check_state_changed(rounding_check_box_, this,
                                        &PropertyControlsWidget::round_to_seconds_changed);
  connect(date_format_combo_, &QComboBox::currentIndexChanged, this,
          &PropertyControlsWidget::date_format_changed);
  connect(boolean_format_combo_, &QComboBox::currentIndexChanged, this,
          &PropertyControlsWidget::boolean_format_changed);
  connect(case_combo_, &QComboBox::currentIndexChanged, this,
          &PropertyControlsWidget::case_type_changed);
  connect(size_format_combo_, &QComboBox::currentIndexChanged, this,
          &PropertyControlsWidget::size_format_changed);
  // The container may have no provider. The table then stays empty, since exemplar_item_changed
  // makes the same check.
  if (ExemplarItemProvider *provider = container()->exemplar_item_provider()) {
    connect(provider, &ExemplarItemProvider::exemplar_item_changed, this,
            &PropertyControlsWidget::exemplar_item_changed);
  }
  exemplar_item_changed();
  return layout;
}

// Returns the canonical name, not the displayed one. A selected row yields both of its cells, so
// the loop picks the one in column 0 whatever their order. With nothing selected the result is an
// empty string.
QString PropertyControlsWidget::selected_property() const {
  const QList<QTableWidgetItem *> items = table_->selectedItems();
  for (QTableWidgetItem *item : items)
    if (item->column() == 0) return item->data(Qt::UserRole).toString();
  return {};
}

// Derives the type from the selected property's name, not from the type stored in the part, so the
// answer follows the selection at once. Callers treat 0 as nothing to customise.
int PropertyControlsWidget::selected_value_type() const {
  const QList<QTableWidgetItem *> items = table_->selectedItems();
  if (items.isEmpty()) return 0;
  const std::u16string name = to_u16string(selected_property());
  return ItemPartProperty::default_value_type(property_var_type(name), name);
}

// Rebuilds the table from the current example item: copy, filter, sort, then fill. It runs at the
// end of build_controls, when the provider reports a new item and when the hide-empty box changes.
// It leaves no row selected; update_from_part is what selects the part's row.
void PropertyControlsWidget::exemplar_item_changed() {
  // This also drops the selection, and signals are still on here. If a row was selected,
  // type_changed runs with an empty selection: it pushes nothing and switches the customise box
  // off.
  table_->clearContents();
  ExemplarItemProvider *provider = container()->exemplar_item_provider();
  const std::shared_ptr<ExemplarItem> item = provider ? provider->item() : nullptr;
  if (!item) {
    table_->setRowCount(0);
    return;
  }
  // A copy, so that filtering and sorting leave the item's own list as it was.
  std::vector<ExemplarItem::Property> records(item->properties().begin(), item->properties().end());
  if (hide_empty_values_)
    std::erase_if(records,
                  [](const ExemplarItem::Property &record) { return record.value.empty(); });
  // Code unit by code unit: capitals before small letters.
  std::stable_sort(records.begin(), records.end(),
                   [](const auto &a, const auto &b) { return a.display_name < b.display_name; });
  // Keeps the table's selection signal from reaching type_changed while rows are half filled. The
  // blocker lasts to the end of the method, so it covers clearSelection too.
  const QSignalBlocker blocker(table_);
  table_->setRowCount(static_cast<int>(records.size()));
  for (std::size_t i = 0; i < records.size(); ++i) {
    auto *label = new QTableWidgetItem(to_qstring(records[i].display_name));
    // Lookups go by this name, because the displayed text is meant for reading and need not match
    // the name stored in the part.
    label->setData(Qt::UserRole, to_qstring(records[i].canonical_name));
    table_->setItem(static_cast<int>(i), 0, label);
    table_->setItem(static_cast<int>(i), 1, new QTableWidgetItem(to_qstring(records[i].value)));
  }
  table_->clearSelection();
}

// A setting of the view alone: it refills the table and pushes no change to the part.
void PropertyControlsWidget::hide_empty_values_changed(Qt::CheckState state) {
  hide_empty_values_ = state != Qt::Unchecked;
  exemplar_item_changed();
}

// Types 1 to 6 have a word, so type 2 gives "Customize Date Format". Type 0 or a number outside
// the list falls back to the plain text. The upper bound 7 is the length of value_type_words and
// must grow with it.
void PropertyControlsWidget::update_customize_text() {
  const int type = selected_value_type();
  const char *word = type > 0 && type < 7 ? value_type_words[type] : nullptr;
  customize_check_box_->setText(
      word ? tr("Customize %1 Format")
                 .arg(QCoreApplication::translate("PropertyControlsWidget", word))
           : tr("Customize Format"));
}

// Hides every option first and then shows the group for the current type, so nothing remains from
// the property selected before. It reads the customise tick and the table selection, so both must
// be up to date before the call.
void PropertyControlsWidget::update_option_visibility() {
  for (QWidget *widget : {static_cast<QWidget *>(number_check_box_), date_row_,
                          static_cast<QWidget *>(leading_zeros_check_box_), boolean_row_, case_row_,
                          size_group_, duration_group_})
    widget->hide();
  const int type = selected_value_type();
  if (customize_check_box_->isChecked() && type != 0) {
    option_panel_->show();
    switch (type) {
    case ItemPartProperty::Numeric:
      number_check_box_->show();
      break;
    case ItemPartProperty::DateTime: {
      date_row_->show();
      // The box makes sense for some date formats and not for others. The format comes from the
      // part here; with no property part the box stays hidden.
      const auto *property = part_as<ItemPartProperty>();
      leading_zeros_check_box_->setVisible(
          property && ItemPartDate::supports_leading_zeros(property->date_format()));
      break;
    }
    case ItemPartProperty::String:
      case_row_->show();
      break;
    case ItemPartProperty::Boolean:
      boolean_row_->show();
      break;
    case ItemPartProperty::SizeValue:
      size_group_->show();
      break;
    case ItemPartProperty::Duration:
      duration_group_->show();
      break;
    default:
      break;
    }
  } else {
    option_panel_->hide();
  }
  // Showing or hiding options changes how tall the panel needs to be, so this comes after the last
  // of them.
  container()->update_controls_height();
}

// Brings the customise box, its text and the options in line with a new selection. The text and
// options come last because the options depend on the tick set here.
void PropertyControlsWidget::update_customize_after_selection() {
  const bool selectable = !table_->selectedItems().isEmpty() && selected_value_type() != 0;
  const auto *property = part_as<ItemPartProperty>();
  {
    // Without the blocker, setting the tick from code would run custom_format_changed and push a
    // change the user did not make.
    const QSignalBlocker blocker(customize_check_box_);
    customize_check_box_->setEnabled(selectable);
    customize_check_box_->setChecked(selectable && property && property->custom_format());
  }
  update_customize_text();
  update_option_visibility();
}

// Stores the chosen property in the part. Name and value type go in one change, so they cannot be
// undone apart. An empty selection leaves the part alone and just refreshes the customise
// controls.
void PropertyControlsWidget::type_changed() {
  const QList<QTableWidgetItem *> items = table_->selectedItems();
  if (!items.isEmpty() && table_->item(items.front()->row(), 0)) {
    const std::u16string name = to_u16string(selected_property());
    const auto type = static_cast<ItemPartProperty::ValueType>(selected_value_type());
    // Name and type are captured by value, so the change does not depend on what is selected when
    // it runs.
    push_part_change<ItemPartProperty>(
        [name, type](ItemPartProperty *part) {
          part->set_property_name(name);
          part->set_value_type(type);
        },
        tr("Change Property"), -1);
  }
  update_customize_after_selection();
}

// Copies the part's state into the controls. The part's property may have no row, for instance
// when its value is empty and empty values are hidden. The selection is then cleared and the
// customise box switched off, but the part keeps its property.
void PropertyControlsWidget::update_from_part() {
  const auto *property = part_as<ItemPartProperty>();
  if (!property) return;
  const QString name = to_qstring(property->property_name());
  int row = -1;
  for (int i = 0; i < table_->rowCount() && row < 0; ++i)
    if (const QTableWidgetItem *item = table_->item(i, 0);
        item && item->data(Qt::UserRole).toString() == name)
      row = i;
  bool customizable = false;
  {
    // Selecting a row from code must not run type_changed, which would push the part's own
    // property back as a new change.
    const QSignalBlocker blocker(table_);
    if (row < 0) {
      table_->clearSelection();
    } else {
      table_->selectRow(row);
      table_->scrollToItem(table_->item(row, 0), QAbstractItemView::EnsureVisible);
      // Must follow selectRow, since the type is read from the selection.
      customizable = selected_value_type() != 0;
    }
  }
  {
    const QSignalBlocker blocker(customize_check_box_);
    customize_check_box_->setEnabled(customizable);
    customize_check_box_->setChecked(customizable && property->custom_format());
  }
  update_customize_text();
  // One stored setting feeds three boxes, so they are set together and agree whichever group is
  // shown.
  for (QCheckBox *box : {number_check_box_, size_check_box_, duration_check_box_})
    set_check_box(box, property->add_thousands_separator());
  // A format missing from the list gives -1 and leaves the combo as it was. The range checks on
  // the boolean and size formats below do the same.
  if (const int index = date_format_index_of(property->date_format()); index >= 0)
    set_combo_index(date_format_combo_, index);
  if (const int index = property->boolean_format(); index >= 0 && index <= 2)
    set_combo_index(boolean_format_combo_, index);
  set_case_combo(case_combo_, property->case_type());
  if (const int index = property->size_format(); index >= 0 && index <= 5)
    set_combo_index(size_format_combo_, index);
  set_check_box(leading_zeros_check_box_, property->add_leading_zeros());
  set_check_box(rounding_check_box_, property->round_to_seconds());
  update_option_visibility();
}

// The value type is sent along with the flag, so a customised part also records the type its
// options belong to.
void PropertyControlsWidget::custom_format_changed(Qt::CheckState state) {
  const bool custom = state != Qt::Unchecked;
  const auto type = static_cast<ItemPartProperty::ValueType>(selected_value_type());
  push_part_change<ItemPartProperty>(
      [custom, type](ItemPartProperty *part) {
        part->set_custom_format(custom);
        part->set_value_type(type);
      },
      tr("Change Custom Format"), -1);
  update_option_visibility();
}

// Serves the number, size and duration boxes alike. It does not touch the other two;
// update_from_part sets all three.
void PropertyControlsWidget::thousands_separator_changed(Qt::CheckState state) {
  const bool add = state != Qt::Unchecked;
  push_setting<ItemPartProperty>(&ItemPartProperty::set_add_thousands_separator, add,
                                 tr("Change Thousands Separator"));
}

// The combo index is not the stored value: index 0 is stored as 1 and index 2 as 0. An index with
// no entry gives -1 and is ignored.
void PropertyControlsWidget::date_format_changed(int index) {
  const int value = date_format_value_at(index);
  if (value < 0) return;
  const auto format = static_cast<ItemPartDate::DateFormat>(value);
  push_setting<ItemPartProperty>(&ItemPartProperty::set_date_format, format,
                                 tr("Change Date Format"));
  // Uses the format just chosen, so the box follows the combo without a full refresh of the
  // options.
  leading_zeros_check_box_->setVisible(ItemPartDate::supports_leading_zeros(format));
  container()->update_controls_height();
}

void PropertyControlsWidget::leading_zeros_changed(Qt::CheckState state) {
  const bool add = state != Qt::Unchecked;
  push_setting<ItemPartProperty>(&ItemPartProperty::set_add_leading_zeros, add,
                                 tr("Change Leading Zeros"));
}

// The index is the enum value. The check drops -1, which a combo reports when it has no current
// entry.
void PropertyControlsWidget::boolean_format_changed(int index) {
  if (index < 0 || index > 2) return;
  const auto format = static_cast<ItemPartProperty::BooleanFormat>(index);
  push_setting<ItemPartProperty>(&ItemPartProperty::set_boolean_format, format,
                                 tr("Change Boolean Format"));
}

// Indexes 0 to 10 are cast directly to CaseType, so the entries of the case combo must keep the
// enum's order.
void PropertyControlsWidget::case_type_changed(int index) {
  if (index < 0 || index > 10) return;
  const auto type = static_cast<CaseType>(index);
  push_setting<ItemPartProperty>(&ItemPartProperty::set_case_type, type, tr("Change Case Type"));
}

// The index is the stored value here, from 0 to 5.
void PropertyControlsWidget::size_format_changed(int index) {
  if (index < 0 || index > 5) return;
  const auto format = static_cast<ItemPartSize::SizeFormat>(index);
  push_setting<ItemPartProperty>(&ItemPartProperty::set_size_format, format,
                                 tr("Change Size Format"));
}

void PropertyControlsWidget::round_to_seconds_changed(Qt::CheckState state) {
  const bool round = state != Qt::Unchecked;
  push_setting<ItemPartProperty>(&ItemPartProperty::set_round_to_seconds, round,
                                 tr("Change Round to Seconds"));
}
