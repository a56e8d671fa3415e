/*
 * Builds the size, date and auto-number panels and supplies the format lists that the property
 * panel uses as well. The three panels work alike: build_controls creates and connects the
 * widgets, update_from_part copies the part into them, and each slot checks or converts its value
 * and hands it to push_setting. Size formats are stored by their position in the list, but date
 * formats are shown in an order of their own, so date combos go through date_format_value_at and
 * date_format_index_of in both directions.
 */
#include "configure/parts/size_date_number_controls.h"

#include "configure/app/qt_version_shims.h"
#include "configure/parts/nv_int_edit.h"
#include "core/item_part_auto_number.h"
#include "core/item_part_size_date.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <array>
#include <climits>

namespace {

// Pairs a stored date format with its label. The row's position in the table is the combo index,
// so rows may be reordered freely while the values must stay.
struct DateFormatRow {
  int value;
  // Source text, marked for translation here and translated when a list is built.
  const char *text;
};

// Combo order: the long forms first.
const std::array<DateFormatRow, 21> date_format_rows{{
    {1, QT_TRANSLATE_NOOP("QObject", "Long Date")},
    {3, QT_TRANSLATE_NOOP("QObject", "Long Date & Time")},
    {0, QT_TRANSLATE_NOOP("QObject", "Short Date")},
    {2, QT_TRANSLATE_NOOP("QObject", "Short Date & Time")},
    {4, QT_TRANSLATE_NOOP("QObject", "YYYY-MM-DD HH:MM:SS")},
    {5, QT_TRANSLATE_NOOP("QObject", "YYYY-MM-DD_HH-MM-SS")},
    {6, QT_TRANSLATE_NOOP("QObject", "Year as YYYY")},
    {7, QT_TRANSLATE_NOOP("QObject", "Year as YY")},
    {8, QT_TRANSLATE_NOOP("QObject", "Month Name")},
    {9, QT_TRANSLATE_NOOP("QObject", "Month Name Abr.")},
    {10, QT_TRANSLATE_NOOP("QObject", "Month as MM")},
    {11, QT_TRANSLATE_NOOP("QObject", "Date as DD")},
    {12, QT_TRANSLATE_NOOP("QObject", "Day Name")},
    {13, QT_TRANSLATE_NOOP("QObject", "Day Name Abr.")},
    {14, QT_TRANSLATE_NOOP("QObject", "Day of Week 0 (Sunday) to 6 (Saturday)")},
    {15, QT_TRANSLATE_NOOP("QObject", "Day of Week 1 (Monday) to 7 (Sunday)")},
    {16, QT_TRANSLATE_NOOP("QObject", "Hour, 24-Hour Clock")},
    {17, QT_TRANSLATE_NOOP("QObject", "Hour, 12-Hour Clock")},
    {18, QT_TRANSLATE_NOOP("QObject", "Minutes as MM")},
    {19, QT_TRANSLATE_NOOP("QObject", "Seconds as SS")},
    {20, QT_TRANSLATE_NOOP("QObject", "AM/PM")},
}};

// The position is the stored value, from 0 for Bytes to 5 for Auto, so inserting or moving a row
// would change the meaning of saved formats.
const char *const size_format_rows[] = {
    QT_TRANSLATE_NOOP("QObject", "Bytes"),     QT_TRANSLATE_NOOP("QObject", "Kilobytes"),
    QT_TRANSLATE_NOOP("QObject", "Megabytes"), QT_TRANSLATE_NOOP("QObject", "Gigabytes"),
    QT_TRANSLATE_NOOP("QObject", "Terabytes"), QT_TRANSLATE_NOOP("QObject", "Auto")};

// Must match the number of rows above; the range checks of the size panel rely on it.
const int size_format_count = 6;

} // namespace

// Looks each text up in the caller's translation context. A text without a translation there comes
// back unchanged.
QStringList size_format_texts(const char *context) {
  QStringList list;
  for (const char *text : size_format_rows)
    list << QCoreApplication::translate(context, text);
  return list;
}

// Keeps the row order of the table, which is what lets the two functions below convert between
// index and value.
QStringList date_format_texts(const char *context) {
  QStringList list;
  for (const auto &row : date_format_rows)
    list << QCoreApplication::translate(context, row.text);
  return list;
}

// Index 0 gives 1 (Long Date) and index 2 gives 0 (Short Date). Outside 0 to 20, including the -1
// of a combo without a current entry, the result is -1, which no row uses as a value.
int date_format_value_at(int index) {
  if (index < 0 || index >= static_cast<int>(date_format_rows.size())) return -1;
  return date_format_rows[static_cast<std::size_t>(index)].value;
}

// The reverse lookup, by linear search: value 0 gives index 2, and a value not in the table gives
// -1. Callers must test for it, since 0 is a valid index.
int date_format_index_of(int value) {
  for (std::size_t i = 0; i < date_format_rows.size(); ++i)
    if (date_format_rows[i].value == value) return static_cast<int>(i);
  return -1;
}

QLayout *SizeControlsWidget::build_controls() {
  QVBoxLayout *layout = new_column();
  format_combo_ = new QComboBox(this);
  // The combo's own texts are translated in this panel's context.
  format_combo_->addItems(size_format_texts("SizeControlsWidget"));
  thousands_check_box_ = new QCheckBox(tr("Add Thousands Separator"), this);
  layout->addLayout(row_of({new QLabel(tr("Size Format: "), this), format_combo_}));
  layout->addLayout(row_of({thousands_check_box_}));
  layout->addStretch();
  // Connected after the combo is filled, because adding the first entry changes the index from -1
  // to 0 and would run the slot.
  connect(format_combo_, &QComboBox::currentIndexChanged, this,
          &SizeControlsWidget::size_format_changed);
  qt_shims::connect_check_state_changed(thousands_check_box_, this,
                                        &SizeControlsWidget::add_thousands_separator_state_changed);
  return layout;
}

// Does nothing when the part is not a size part. A format outside the list leaves both controls as
// they were, the separator box included.
void SizeControlsWidget::update_from_part() {
  const auto *size = part_as<ItemPartSize>();
  if (!size) return;
  const int format = size->size_format();
  if (format < 0 || format >= size_format_count) return;
  set_combo_index(format_combo_, format);
  set_check_box(thousands_check_box_, size->add_thousands_separator());
}

// The index is cast directly, as size formats are listed in value order.
void SizeControlsWidget::size_format_changed(int index) {
  if (index < 0 || index >= size_format_count) return;
  const auto format = static_cast<ItemPartSize::SizeFormat>(index);
  push_setting<ItemPartSize>(&ItemPartSize::set_size_format, format, tr("Change Size Type"));
}

void SizeControlsWidget::add_thousands_separator_state_changed(Qt::CheckState state) {
  const bool add = state != Qt::Unchecked;
  push_setting<ItemPartSize>(&ItemPartSize::set_add_thousands_separator, add,
                             tr("Change Size Add Thousands Separator"));
}

QLayout *DateControlsWidget::build_controls() {
  QVBoxLayout *layout = new_column();
  type_combo_ = new QComboBox(this);
  // Listed in value order: date_type_changed casts indexes 0 to 2 straight to DateType.
  type_combo_->addItems({tr("Last Modified Date"), tr("Created Date"), tr("Last Accessed Date")});
  format_combo_ = new QComboBox(this);
  format_combo_->addItems(date_format_texts("DateControlsWidget"));
  leading_zeros_check_box_ = new QCheckBox(tr("Add Leading Zeros to Make 2 Digits"), this);
  QLabel *type_label = new_field_label(tr("Date Type: "));
  QLabel *format_label = new_field_label(tr("Date Format: "));
  layout->addLayout(row_of({type_label, type_combo_}));
  layout->addLayout(row_of({format_label, format_combo_}));
  layout->addLayout(row_of({leading_zeros_check_box_}));
  layout->addStretch();
  align_columns({type_label, format_label}, {type_combo_, format_combo_});
  connect(type_combo_, &QComboBox::currentIndexChanged, this,
          &DateControlsWidget::date_type_changed);
  connect(format_combo_, &QComboBox::currentIndexChanged, this,
          &DateControlsWidget::date_format_changed);
  qt_shims::connect_check_state_changed(leading_zeros_check_box_, this,
                                        &DateControlsWidget::add_leading_zeros_changed);
  return layout;
}

// Each combo is set on its own, so an unknown type or format leaves that combo alone and the rest
// is still updated.
void DateControlsWidget::update_from_part() {
  const auto *date = part_as<ItemPartDate>();
  if (!date) return;
  const int type = date->date_type();
  if (type >= 0 && type <= 2) set_combo_index(type_combo_, type);
  if (const int index = date_format_index_of(date->date_format()); index >= 0)
    set_combo_index(format_combo_, index);
  set_check_box(leading_zeros_check_box_, date->add_leading_zeros());
  update_leading_zeros_visibility();
}

// Shows the leading-zeros box just for formats that support it, judged by the part and not by the
// combo. The panel's height is then updated, since a row may have come or gone.
void DateControlsWidget::update_leading_zeros_visibility() {
  const auto *date = part_as<ItemPartDate>();
  if (!date) return;
  leading_zeros_check_box_->setVisible(date->supports_leading_zeros());
  container()->update_controls_height();
}

void DateControlsWidget::date_type_changed(int index) {
  if (index < 0 || index > 2) return;
  const auto type = static_cast<ItemPartDate::DateType>(index);
  push_setting<ItemPartDate>(&ItemPartDate::set_date_type, type, tr("Change Date Type"));
}

// Turns the combo index into the stored value before pushing, so choosing index 4 stores 4 but
// index 1 stores 3.
void DateControlsWidget::date_format_changed(int index) {
  const int value = date_format_value_at(index);
  if (value < 0) return;
  const auto format = static_cast<ItemPartDate::DateFormat>(value);
  push_setting<ItemPartDate>(&ItemPartDate::set_date_format, format, tr("Change Date Format"));
  // Comes after the push because it reads the format back from the part.
  update_leading_zeros_visibility();
}

void DateControlsWidget::add_leading_zeros_changed(Qt::CheckState state) {
  const bool add = state != Qt::Unchecked;
  push_setting<ItemPartDate>(&ItemPartDate::set_add_leading_zeros, add,
                             tr("Change Date Leading Zeros"));
}

// Lays out labels in column 0 and fields in column 1. The leading-zeros box sits above the digits
// length because it switches that field on and off.
QLayout *AutoNumberControlsWidget::build_controls() {
  auto *grid = new QGridLayout;
  grid->setContentsMargins(0, 0, 0, 0);
  start_edit_ = new NVIntEdit(0, INT_MAX, this);
  // The lower limit is 1 here, where the start and the digits length take 0: a step of 0 would
  // give each item the same number.
  step_edit_ = new NVIntEdit(1, INT_MAX, this);
  ndigits_edit_ = new NVIntEdit(0, static_cast<int>(ItemPartAutoNumber::max_ndigits), this);
  leading_zeros_check_box_ = new QCheckBox(tr("Add Leading Zeros"), this);
  thousands_check_box_ = new QCheckBox(tr("Add Thousands Separator"), this);
  grid->addWidget(new_field_label(tr("Start:")), 0, 0);
  grid->addWidget(start_edit_, 0, 1);
  grid->addWidget(new_field_label(tr("Step:")), 1, 0);
  grid->addWidget(step_edit_, 1, 1);
  grid->addItem(new QSpacerItem(0, 10, QSizePolicy::Minimum, QSizePolicy::Minimum), 2, 0);
  grid->addWidget(leading_zeros_check_box_, 3, 1);
  grid->addWidget(new_field_label(tr("Digits Length:")), 4, 0);
  grid->addWidget(ndigits_edit_, 4, 1);
  grid->addItem(new QSpacerItem(0, 10, QSizePolicy::Minimum, QSizePolicy::Minimum), 5, 0);
  grid->addWidget(thousands_check_box_, 6, 1);
  // Row 7 and column 2 hold nothing. Giving them the stretch lets them take up spare space, so the
  // fields stay together at the top left.
  grid->setRowStretch(7, 1);
  grid->setColumnStretch(2, 1);
  connect(start_edit_, &NVIntEdit::number_changed, this, &AutoNumberControlsWidget::start_changed);
  connect(step_edit_, &NVIntEdit::number_changed, this, &AutoNumberControlsWidget::step_changed);
  connect(ndigits_edit_, &NVIntEdit::number_changed, this,
          &AutoNumberControlsWidget::ndigits_changed);
  qt_shims::connect_check_state_changed(leading_zeros_check_box_, this,
                                        &AutoNumberControlsWidget::add_leading_zeros_state_changed);
  qt_shims::connect_check_state_changed(
      thousands_check_box_, this, &AutoNumberControlsWidget::add_thousands_separator_state_changed);
  return grid;
}

// Writes the numbers as plain digits, without separators. The digits length can be edited just
// when leading zeros are on, the same rule that add_leading_zeros_state_changed applies.
void AutoNumberControlsWidget::update_from_part() {
  const auto *number = part_as<ItemPartAutoNumber>();
  if (!number) return;
  start_edit_->setText(QStringLiteral("%1").arg(number->start()));
  step_edit_->setText(QStringLiteral("%1").arg(number->step()));
  set_check_box(leading_zeros_check_box_, number->add_leading_zeros());
  ndigits_edit_->setText(QStringLiteral("%1").arg(number->ndigits()));
  ndigits_edit_->setEnabled(number->add_leading_zeros());
  set_check_box(thousands_check_box_, number->add_thousands_separator());
}

// Widens to 64 bits with the sign before going unsigned. Values from 0 up, the edit's stated
// range, pass through unchanged.
void AutoNumberControlsWidget::start_changed(int value) {
  const auto start = static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
  push_setting<ItemPartAutoNumber>(&ItemPartAutoNumber::set_start, start,
                                   tr("Change Auto-number Start"), 4000);
}

void AutoNumberControlsWidget::step_changed(int value) {
  const auto step = static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
  push_setting<ItemPartAutoNumber>(&ItemPartAutoNumber::set_step, step,
                                   tr("Change Auto-number Step"), 4001);
}

void AutoNumberControlsWidget::ndigits_changed(int value) {
  // A negative count becomes 0 before the cast; otherwise -1 would turn into 4294967295 digits.
  const auto count = static_cast<std::uint32_t>(value < 0 ? 0 : value);
  push_setting<ItemPartAutoNumber>(&ItemPartAutoNumber::set_ndigits, count,
                                   tr("Change Auto-number Digits Length"), 4002);
}

void AutoNumberControlsWidget::add_leading_zeros_state_changed(Qt::CheckState state) {
  const bool add = state != Qt::Unchecked;
  // Switches the digits field at once, without waiting for update_from_part.
  ndigits_edit_->setEnabled(add);
  push_setting<ItemPartAutoNumber>(&ItemPartAutoNumber::set_add_leading_zeros, add,
                                   tr("Change Autonumber Add Leading Zeros"));
}

void AutoNumberControlsWidget::add_thousands_separator_state_changed(Qt::CheckState state) {
  const bool add = state != Qt::Unchecked;
  push_setting<ItemPartAutoNumber>(&ItemPartAutoNumber::set_add_thousands_separator, add,
                                   tr("Change Autonumber Add Thousands Separator"));
}
