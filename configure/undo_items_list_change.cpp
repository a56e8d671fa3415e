#include "configure/undo_items_list_change.h"

#include "configure/item_parts_widget.h"
#include "core/item_part.h"

UndoItemsListChange::UndoItemsListChange(const QString &text, ItemPartsWidget *parts_widget,
                                         std::shared_ptr<ItemPartsList> before,
                                         std::shared_ptr<ItemPartsList> after)
    : QUndoCommand(text), parts_widget_(parts_widget), before_(std::move(before)),
      after_(std::move(after)), edited_list_(parts_widget->parts_list()) {}

UndoItemsListChange::~UndoItemsListChange() = default;

void UndoItemsListChange::undo() {
  apply(before_);
}

void UndoItemsListChange::redo() {
  apply(after_);
}

void UndoItemsListChange::apply(const std::shared_ptr<ItemPartsList> &list) {
  const std::shared_ptr<ItemPartsList> &edited = edited_list_;
  if (!edited) return;
  if (list != edited) {
    // Shared part pointers, not clones: a redo after an undo brings back the
    // very part objects (and the chips that show them).
    edited->assign(list->begin(), list->end());
  }
  if (parts_widget_->parts_list() == edited) parts_widget_->sync_with_list();
}
