/*
 * Switches one part's settings between two stored clones. Undo and redo both go through apply,
 * which looks up the list and the position anew each time and copies the settings into the part
 * found there. Successive changes to the same part can fold into one step through mergeWith.
 */
#include "configure/parts/undo_item_part_change.h"

#include "configure/parts/item_parts_container_widget.h"
#include "configure/parts/item_parts_widget.h"
#include "core/item_part.h"

#include <iterator>

UndoItemPartChange::UndoItemPartChange(const QString &text, ItemPartsContainerWidget *container,
                                       int part_index, std::unique_ptr<ItemPartBase> old_part,
                                       std::unique_ptr<ItemPartBase> new_part, int merge_id)
    : QUndoCommand(text), container_(container), source_(container->parts_widget()->parts_source()),
      part_index_(part_index), old_part_(std::move(old_part)), new_part_(std::move(new_part)),
      merge_id_(merge_id) {}

UndoItemPartChange::~UndoItemPartChange() = default;

void UndoItemPartChange::undo() {
  apply(*old_part_);
}

void UndoItemPartChange::redo() {
  apply(*new_part_);
}

void UndoItemPartChange::apply(const ItemPartBase &settings) {
  const std::shared_ptr<ItemPartsList> list = source_.list();
  // A list that became shorter than the index holds no part to change.
  if (!list || part_index_ < 0 || part_index_ >= static_cast<int>(list->size())) return;
  ItemPartBase *part = std::next(list->begin(), part_index_)->get();
  if (!part) return;
  // The settings are written into the existing object, so pointers to the part stay valid.
  part->assign(settings);
  if (container_->parts_list() == list) container_->notify_part_changed(part);
}

bool UndoItemPartChange::mergeWith(const QUndoCommand *other) {
  const auto *step = dynamic_cast<const UndoItemPartChange *>(other);
  if (!step || step->container_ != container_ || !(step->source_ == source_) ||
      step->part_index_ != part_index_)
    return false;
  // The old clone stays and the newer result is taken over: a step from "" to "a" merged with one
  // from "a" to "ab" goes from "" to "ab". It is cloned because the undo stack deletes the merged
  // step.
  new_part_ = step->new_part_->clone();
  return true;
}
