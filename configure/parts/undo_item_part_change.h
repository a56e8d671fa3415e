// The undo step of one change to one item part's settings: clones of the part
// before and after, bound to the parts list (found through its command when
// applied) and position of the part.
#pragma once

#include "configure/parts/parts_list_source.h"

#include <QUndoCommand>

#include <memory>

class ItemPartBase;
class ItemPartsContainerWidget;

class UndoItemPartChange final : public QUndoCommand {
public:
  UndoItemPartChange(const QString &text, ItemPartsContainerWidget *container, int part_index,
                     std::unique_ptr<ItemPartBase> old_part, std::unique_ptr<ItemPartBase> new_part,
                     int merge_id);
  ~UndoItemPartChange() override;

  void undo() override;
  void redo() override;
  int id() const override { return merge_id_; }
  bool mergeWith(const QUndoCommand *other) override;

private:
  void apply(const ItemPartBase &settings);

  ItemPartsContainerWidget *container_;
  // The list the container showed when the step was made, through its
  // command: an undo after the user moved on to another command still changes
  // this one, and after Discard Changes and its undo the command's list now.
  PartsListSource source_;
  int part_index_;
  std::unique_ptr<ItemPartBase> old_part_;
  std::unique_ptr<ItemPartBase> new_part_;
  int merge_id_;
};
