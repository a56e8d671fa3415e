/*
 * Rebuilds a list of item parts to match a stored copy, for undo and redo alike. Existing part
 * objects are reused where they equal the wanted ones, and the parts row is synced if it still
 * shows that list.
 */
#include "configure/parts/undo_items_list_change.h"

#include "configure/parts/item_parts_widget.h"
#include "core/item_part.h"

#include <vector>

// The initialisers run in the order the members are declared, so after_ is copied before
// shown_after_ moves the pointer away.
UndoItemsListChange::UndoItemsListChange(const QString &text, ItemPartsWidget *parts_widget,
                                         std::shared_ptr<ItemPartsList> before,
                                         std::shared_ptr<ItemPartsList> after)
    : QUndoCommand(text), parts_widget_(parts_widget),
      before_(before ? ItemPartsList(*before) : ItemPartsList()),
      after_(after ? ItemPartsList(*after) : ItemPartsList()), shown_after_(std::move(after)),
      source_(parts_widget->parts_source()) {}

UndoItemsListChange::~UndoItemsListChange() = default;

void UndoItemsListChange::undo() {
  apply(before_, nullptr);
}

void UndoItemsListChange::redo() {
  apply(after_, shown_after_.get());
  shown_after_.reset();
}

void UndoItemsListChange::apply(const ItemPartsList &target, const ItemPartsList *extra) {
  const std::shared_ptr<ItemPartsList> edited = source_.list();
  if (!edited) return;
  std::vector<std::shared_ptr<ItemPartBase>> kept;
  // These objects come first, so they win over equal ones already in the list.
  if (extra != nullptr) kept.assign(extra->begin(), extra->end());
  kept.insert(kept.end(), edited->begin(), edited->end());
  // An object serves one place at most: if the target holds two equal parts and one match exists,
  // the second place gets a clone.
  std::vector<bool> taken(kept.size(), false);
  ItemPartsList result;
  for (const auto &part : target) {
    std::shared_ptr<ItemPartBase> chosen;
    for (std::size_t i = 0; i < kept.size() && !chosen && part; ++i) {
      if (!taken[i] && kept[i] && kept[i]->equals(*part)) {
        taken[i] = true;
        chosen = kept[i];
      }
    }
    if (!chosen && part) chosen = std::shared_ptr<ItemPartBase>(part->clone());
    result.push_back(std::move(chosen));
  }
  edited->assign(result.begin(), result.end());
  if (parts_widget_->parts_list() == edited) parts_widget_->sync_with_list();
}
