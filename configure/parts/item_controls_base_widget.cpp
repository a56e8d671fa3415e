/*
 * Gives the part editing panels their common frame, their loading and their field helpers.
 * create_for_type() picks the panel class, build_layout() wraps that panel's own fields and adds
 * the Delete button, and set_part() then hands it the part to edit. The panel shares ownership of
 * that part until clear_part() or the next set_part(). Edits leave through push_part_change() as
 * undo steps, and refresh_if_current() brings changes made elsewhere back into the fields.
 */
#include "configure/parts/item_controls_base_widget.h"

#include "configure/parts/item_parts_widget.h"
#include "configure/parts/name_path_controls.h"
#include "configure/parts/property_controls_widget.h"
#include "configure/parts/size_date_number_controls.h"
#include "configure/parts/text_checksum_folder_controls.h"

#include "configure/widgets/same_width_group.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <iterator>

ItemControlsBaseWidget::ItemControlsBaseWidget(ItemPartsContainerWidget *container, QWidget *parent)
    : QWidget(parent), container_(container) {}

ItemControlsBaseWidget *ItemControlsBaseWidget::create_for_type(int type,
                                                                ItemPartsContainerWidget *container,
                                                                QWidget *parent) {
  switch (type) {
  case ItemPartBase::Text:
    return new TextControlsWidget(container, parent);
  case ItemPartBase::Name:
    return new NameControlsWidget(container, parent);
  case ItemPartBase::Path:
    return new PathControlsWidget(container, parent);
  case ItemPartBase::Size:
    return new SizeControlsWidget(container, parent);
  case ItemPartBase::Date:
    return new DateControlsWidget(container, parent);
  case ItemPartBase::Property:
    return new PropertyControlsWidget(container, parent);
  case ItemPartBase::AutoNumber:
    return new AutoNumberControlsWidget(container, parent);
  case ItemPartBase::FolderFiles:
    return new FolderFilesControlsWidget(container, parent);
  case ItemPartBase::FolderSubfolders:
    return new FolderSubfoldersControlsWidget(container, parent);
  case ItemPartBase::Checksum:
    return new ChecksumControlsWidget(container, parent);
  // Callers must be ready for null, which stands for a type without a panel.
  default:
    return nullptr;
  }
}

// Calls the pure virtual build_controls(), so it cannot run from this class's constructor, where
// the derived panel does not exist yet. The fields must be built before a part is set, because
// update_from_part() writes into them.
void ItemControlsBaseWidget::build_layout() {
  auto *frame = new QHBoxLayout;
  frame->setContentsMargins(0, 0, 0, 0);
  frame->addLayout(build_controls());
  frame->addSpacing(8);
  auto *side = new QVBoxLayout;
  side->setContentsMargins(0, 0, 0, 0);
  auto *delete_button = new QPushButton(QCoreApplication::translate("QWidget", "Delete"), this);
  // The object name stays the same in every interface language, unlike the button's text, so the
  // button can be looked up by it.
  delete_button->setObjectName(QStringLiteral("delete_part"));
  connect(delete_button, &QPushButton::clicked, this, [this] { delete_clicked(); });
  side->addWidget(delete_button);
  side->addStretch();
  frame->addLayout(side);
  setLayout(frame);
  // Ignored lets the panel take whatever width its parent gives without its size hint counting;
  // Fixed holds the height at the hint.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

// The part and its index are stored before the fields are loaded, because update_from_part() reads
// them through part_as(). Focus moves last, when the fields already show the new part.
void ItemControlsBaseWidget::set_part(std::shared_ptr<ItemPartBase> part, int part_index) {
  part_ = std::move(part);
  part_index_ = part_index;
  update_from_part();
  focus_first_field();
}

void ItemControlsBaseWidget::clear_part() {
  part_.reset();
  part_index_ = -1;
}

// Compares by address, so only the very part on show is reloaded, and null never matches a cleared
// panel. The pushing_ test skips the panel's own edits: reloading a field in the middle of typing
// could move the cursor.
void ItemControlsBaseWidget::refresh_if_current(ItemPartBase *part) {
  if (!pushing_ && part && part == part_.get()) update_from_part();
}

void ItemControlsBaseWidget::delete_clicked() {
  // The removal is left to the parts widget, which gets only a plain pointer; a click while no
  // part is set does nothing.
  if (part_) container_->parts_widget()->remove_part(part_.get());
}

void ItemControlsBaseWidget::set_combo_index(QComboBox *combo, int index) {
  const QSignalBlocker blocker(combo);
  combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

void ItemControlsBaseWidget::set_check_box(QCheckBox *box, bool checked) {
  const QSignalBlocker blocker(box);
  box->setChecked(checked);
}

namespace {

const char *const case_texts[] = {QT_TRANSLATE_NOOP("NVCaseTypeUtils", "Unchanged"),
                                  QT_TRANSLATE_NOOP("NVCaseTypeUtils", "UPPERCASE"),
                                  QT_TRANSLATE_NOOP("NVCaseTypeUtils", "lowercase"),
                                  QT_TRANSLATE_NOOP("NVCaseTypeUtils", "Title Case"),
                                  QT_TRANSLATE_NOOP("NVCaseTypeUtils", "Sentence case"),
                                  QT_TRANSLATE_NOOP("NVCaseTypeUtils", "camelCase"),
                                  QT_TRANSLATE_NOOP("NVCaseTypeUtils", "PascalCase"),
                                  QT_TRANSLATE_NOOP("NVCaseTypeUtils", "snake_case"),
                                  QT_TRANSLATE_NOOP("NVCaseTypeUtils", "SNAKE_CASE_UPPER"),
                                  QT_TRANSLATE_NOOP("NVCaseTypeUtils", "kebab-case"),
                                  QT_TRANSLATE_NOOP("NVCaseTypeUtils", "KEBAB-CASE-UPPER")};

// Taken from the table, so the range checks below follow when a case is added. The table's order
// must stay that of CaseType, because positions are cast to it.
constexpr int case_count = static_cast<int>(std::size(case_texts));

// The case names in CaseType order.
QStringList case_type_texts() {
  QStringList list;
  // The table holds only marked source texts; translating them here, at each call, uses the
  // language installed at that moment.
  for (const char *text : case_texts)
    list << QCoreApplication::translate("NVCaseTypeUtils", text);
  return list;
}

} // namespace

QComboBox *ItemControlsBaseWidget::new_case_combo() {
  auto *combo = new QComboBox(this);
  combo->addItems(case_type_texts());
  return combo;
}

void ItemControlsBaseWidget::set_case_combo(QComboBox *combo, CaseType type) {
  const int index = static_cast<int>(type);
  // For a value outside 0 to 10 the combo is not even blanked, so it goes on showing its earlier
  // entry.
  if (index >= 0 && index < case_count) set_combo_index(combo, index);
}

CaseType ItemControlsBaseWidget::case_at(int index) {
  return static_cast<CaseType>(index >= 0 && index < case_count ? index : 0);
}

QVBoxLayout *ItemControlsBaseWidget::new_column() {
  auto *column = new QVBoxLayout;
  column->setContentsMargins(0, 0, 0, 0);
  return column;
}

QLabel *ItemControlsBaseWidget::new_field_label(const QString &text) {
  auto *label = new QLabel(text, this);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

// The trailing stretch takes up the spare width, which keeps the widgets together at the left.
QHBoxLayout *ItemControlsBaseWidget::row_of(std::initializer_list<QWidget *> widgets) {
  auto *row = new QHBoxLayout;
  for (QWidget *widget : widgets)
    row->addWidget(widget);
  row->addStretch();
  return row;
}

void ItemControlsBaseWidget::align_columns(std::initializer_list<QWidget *> labels,
                                           std::initializer_list<QWidget *> fields,
                                           std::initializer_list<QWidget *> sized_only) {
  SameWidthGroup label_group, field_group;
  for (QWidget *label : labels)
    label_group.add(label);
  for (QWidget *field : fields)
    field_group.add(field);
  // These fields join the same group, but the false keeps their own width out of the calculation.
  for (QWidget *field : sized_only)
    field_group.add(field, false);
  // The widths are applied only after all members have been added, since a later member could
  // still change the common width.
  label_group.apply();
  field_group.apply();
}
