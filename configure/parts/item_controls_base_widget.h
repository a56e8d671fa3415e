// Shared by the part editors, so each one only lays out its own fields and
// says what changed; the undo step and the panel's frame are made here.
#pragma once

#include "configure/parts/item_parts_container_widget.h"
#include "configure/parts/undo_item_part_change.h"
#include "core/case_conversion.h"
#include "core/item_part.h"

#include <QString>
#include <QWidget>

#include <initializer_list>
#include <memory>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLayout;
class QVBoxLayout;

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

  // The same for a change of one setting: the setter of the part's class
  // (P::set_...) called with that value.
  template <class P, class Setter, class Value>
  void push_setting(Setter setter, Value value, const QString &text, int merge_id = -1) {
    push_part_change<P>([&](P *part) { (part->*setter)(value); }, text, merge_id);
  }

  // The live part as its own class, or null.
  template <class P> P *part_as() const { return dynamic_cast<P *>(part_.get()); }

  // Loading a field from the part goes through these, with the field's
  // signals blocked, so that loading is never taken for an edit. An index the
  // combo does not hold shows no entry.
  static void set_combo_index(QComboBox *combo, int index);
  static void set_check_box(QCheckBox *box, bool checked);

  // A combo of the case names; loading it leaves it as it is for a stored
  // case outside them, and an index outside them reads as Unchanged.
  QComboBox *new_case_combo();
  static void set_case_combo(QComboBox *combo, CaseType type);
  static CaseType case_at(int index);

  // The panels' building blocks: a column without margins (the frame has
  // them), a label that lines up with the others on its right edge, and a
  // row of widgets followed by a stretch.
  static QVBoxLayout *new_column();
  QLabel *new_field_label(const QString &text);
  static QHBoxLayout *row_of(std::initializer_list<QWidget *> widgets);
  // One width for the labels and one for the fields, so that both columns
  // line up; the `sized_only` fields take the fields' width without setting it.
  static void align_columns(std::initializer_list<QWidget *> labels,
                            std::initializer_list<QWidget *> fields,
                            std::initializer_list<QWidget *> sized_only = {});

private:
  ItemPartsContainerWidget *container_;
  int page_index_ = -1;
  std::shared_ptr<ItemPartBase> part_;
  int part_index_ = -1;
  bool pushing_ = false;
};
