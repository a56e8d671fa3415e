// The undo step of adding, moving or deleting item parts: the whole list
// before and after, bound to the parts row whose list it changed.
#pragma once

#include <QUndoCommand>

#include <memory>

class ItemPartsList;
class ItemPartsWidget;

class UndoItemsListChange final : public QUndoCommand {
public:
  UndoItemsListChange(const QString &text, ItemPartsWidget *parts_widget,
                      std::shared_ptr<ItemPartsList> before, std::shared_ptr<ItemPartsList> after);
  ~UndoItemsListChange() override;

  void undo() override;
  void redo() override;

private:
  void apply(const std::shared_ptr<ItemPartsList> &list);

  ItemPartsWidget *parts_widget_;
  std::shared_ptr<ItemPartsList> before_;
  std::shared_ptr<ItemPartsList> after_;
  // The list the row showed when the step was made: undo and redo change it,
  // whichever list the row shows by then.
  std::shared_ptr<ItemPartsList> edited_list_;
};
