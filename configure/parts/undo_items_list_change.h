// The undo step of adding, moving or deleting item parts: the whole list
// before and after, bound to the list the parts row showed (found through its
// command when applied).
#pragma once

#include "configure/parts/parts_list_source.h"
#include "core/item_part.h"

#include <QUndoCommand>

#include <memory>

class ItemPartsWidget;

class UndoItemsListChange final : public QUndoCommand {
public:
  UndoItemsListChange(const QString &text, ItemPartsWidget *parts_widget,
                      std::shared_ptr<ItemPartsList> before, std::shared_ptr<ItemPartsList> after);
  ~UndoItemsListChange() override;

  void undo() override;
  void redo() override;

private:
  // The edited list takes the target's parts: its own objects where they
  // equal them (their chips and the open editor stay on them), else fresh
  // copies. `extra` offers more objects to keep (the row's on the first redo).
  void apply(const ItemPartsList &target, const ItemPartsList *extra);

  ItemPartsWidget *parts_widget_;
  // Copies made with the step: parts edited in place later never change them.
  ItemPartsList before_;
  ItemPartsList after_;
  // The parts as the row shows them, for the first redo only.
  std::shared_ptr<ItemPartsList> shown_after_;
  // The list the row showed when the step was made: undo and redo change it,
  // whichever list the row shows by then.
  PartsListSource source_;
};
