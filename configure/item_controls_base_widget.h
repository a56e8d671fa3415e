// Shared by the part editors, so each one only lays out its own fields and
// says what changed; the undo step and the panel's frame are made here.
#pragma once

#include "configure/item_parts_container_widget.h"
#include "configure/undo_item_part_change.h"
#include "core/item_part.h"

#include <QString>
#include <QWidget>

#include <memory>

class QLayout;

class ItemControlsBaseWidget : public QWidget {
public:
  ItemControlsBaseWidget(ItemPartsContainerWidget *container, QWidget *parent);

  virtual int part_type() const = 0;
  virtual QLayout *build_controls() = 0;
  virtual void update_from_part() = 0;
  virtual void focus_first_field() {}

  // The panel for a part type id, or null for an id outside 0 to 9.
  static ItemControlsBaseWidget *create_for_type(int type, ItemPartsContainerWidget *container,
                                                 QWidget *parent);

  void build_layout();
  void set_part(std::shared_ptr<ItemPartBase> part, int part_index);
  void clear_part();
  void refresh_if_current(ItemPartBase *part);
  void delete_clicked();

  int page_index() const { return page_index_; }
  void set_page_index(int index) { page_index_ = index; }
  const std::shared_ptr<ItemPartBase> &part() const { return part_; }
  int part_index() const { return part_index_; }
  ItemPartsContainerWidget *container() const { return container_; }

protected:
  // Copies the part, applies the setter to the copy and pushes the change.
  template <class P, class Setter>
  void push_part_change(Setter setter, const QString &text, int merge_id) {
    if (!part_) return;
    pushing_ = true;
    std::unique_ptr<ItemPartBase> old_part = part_->clone();
    std::unique_ptr<ItemPartBase> new_part = part_->clone();
    if (auto *typed = dynamic_cast<P *>(new_part.get())) {
      setter(typed);
      container_->push_undo(new UndoItemPartChange(
          text, container_, part_index_, std::move(old_part), std::move(new_part), merge_id));
    }
    pushing_ = false;
  }

  // The live part as its own class, or null.
  template <class P> P *part_as() const { return dynamic_cast<P *>(part_.get()); }

private:
  ItemPartsContainerWidget *container_;
  int page_index_ = -1;
  std::shared_ptr<ItemPartBase> part_;
  int part_index_ = -1;
  bool pushing_ = false;
};

// The case names of the name, path and property panels, in CaseType order.
QStringList case_type_texts();
