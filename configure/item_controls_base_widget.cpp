/*
 * Gives the part editors their common frame, their link to the edited part and their Delete
 * button. A panel is made by create_for_type(), laid out by build_layout() around the fields its
 * subclass supplies, then given a part by set_part(). Edits go through push_part_change(), which
 * changes a clone and pushes it as an undo step, while refresh_if_current() brings changes made
 * elsewhere back into the fields.
 */
#include "configure/item_controls_base_widget.h"

#include "configure/item_parts_widget.h"
#include "configure/name_path_controls.h"
#include "configure/property_controls_widget.h"
#include "configure/size_date_number_controls.h"
#include "configure/text_checksum_folder_controls.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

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
  // Callers must be ready for null when the type has no panel.
  default:
    return nullptr;
  }
}

// Calls the pure virtual build_controls(), so it has to run after the subclass is constructed, not
// from the base constructor.
void ItemControlsBaseWidget::build_layout() {
  auto *frame = new QHBoxLayout;
  frame->setContentsMargins(0, 0, 0, 0);
  frame->addLayout(build_controls());
  frame->addSpacing(8);
  auto *side = new QVBoxLayout;
  side->setContentsMargins(0, 0, 0, 0);
  auto *delete_button = new QPushButton(QCoreApplication::translate("QWidget", "Delete"), this);
  delete_button->setObjectName(QStringLiteral("delete_part"));
  connect(delete_button, &QPushButton::clicked, this, [this] { delete_clicked(); });
  side->addWidget(delete_button);
  side->addStretch();
  frame->addLayout(side);
  setLayout(frame);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void ItemControlsBaseWidget::set_part(std::shared_ptr<ItemPartBase> part, int part_index) {
  // Part and index are stored first because update_from_part() takes no arguments and has to find
  // the new part in the members.
  part_ = std::move(part);
  part_index_ = part_index;
  update_from_part();
  focus_first_field();
}

// Without a part, push_part_change() and delete_clicked() do nothing. The fields keep their
// contents until the next set_part().
void ItemControlsBaseWidget::clear_part() {
  part_.reset();
  part_index_ = -1;
}

void ItemControlsBaseWidget::refresh_if_current(ItemPartBase *part) {
  // Compares by identity, not by value. pushing_ is true while the panel pushes its own change, so
  // that push does not refill the fields being edited.
  if (!pushing_ && part && part == part_.get()) update_from_part();
}

void ItemControlsBaseWidget::delete_clicked() {
  if (part_) container_->parts_widget()->remove_part(part_.get());
}

QStringList case_type_texts() {
  // QT_TRANSLATE_NOOP only marks the texts for extraction; the lookup happens in the loop below on
  // each call, in the language then installed. The order carries meaning: index 1 is UPPERCASE, so
  // a new entry must match its CaseType value.
  static const char *const texts[] = {QT_TRANSLATE_NOOP("NVCaseTypeUtils", "Unchanged"),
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
  QStringList list;
  for (const char *text : texts)
    list << QCoreApplication::translate("NVCaseTypeUtils", text);
  return list;
}
