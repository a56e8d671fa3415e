/*
 * Joins a row of part chips with a stack of editor panels, one page for each part type that has an
 * editor. The row keeps the list and the selection; show_selected_part_editor() asks it for the
 * selected chip and opens the page matching that part's type. Edits come back through
 * notify_part_changed(), undoable steps through push_undo().
 */
#include "configure/parts/item_parts_container_widget.h"

#include "configure/parts/item_controls_base_widget.h"
#include "configure/parts/item_parts_widget.h"
#include "configure/widgets/variable_size_stacked_widget.h"
#include "core/item_part.h"

#include <QLayout>
#include <QScrollArea>
#include <QUndoStack>
#include <QVBoxLayout>

ItemPartsContainerWidget::ItemPartsContainerWidget(std::vector<int> part_types, bool folders,
                                                   QUndoStack *undo_stack,
                                                   ExemplarItemProvider *exemplar_item_provider,
                                                   QWidget *parent)
    : QWidget(parent), undo_stack_(undo_stack), exemplar_item_provider_(exemplar_item_provider) {
  scroll_area_ = new QScrollArea(this);
  // Built without a parent because setWidget() below hands it to the scroll area, which then owns
  // it.
  parts_widget_ = new ItemPartsWidget(part_types, folders, this, nullptr);
  editor_stack_ = new VariableSizeStackedWidget(this);
  // Needs editor_stack_ to exist: it is the editors' parent and holds their pages.
  add_part_editors(part_types);
  editor_stack_->hide();
  scroll_area_->setWidget(parts_widget_);
  scroll_area_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll_area_->setWidgetResizable(true);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(scroll_area_);
  layout->addWidget(editor_stack_);
}

ItemPartsContainerWidget::~ItemPartsContainerWidget() = default;

void ItemPartsContainerWidget::add_part_editors(const std::vector<int> &part_types) {
  for (int type : part_types) {
    ItemControlsBaseWidget *editor =
        ItemControlsBaseWidget::create_for_type(type, this, editor_stack_);
    // A type without an editor is skipped, so selecting such a part leaves the panel hidden.
    if (!editor) continue;
    editor->build_layout();
    editor->set_page_index(editor_stack_->addWidget(editor));
    // Keyed by the editor's own part_type(); if a type comes twice, the first editor stays in the
    // map.
    editors_.try_emplace(editor->part_type(), editor);
  }
}

ItemControlsBaseWidget *ItemPartsContainerWidget::editor_for_type(int type) const {
  const auto found = editors_.find(type);
  return found == editors_.end() ? nullptr : found->second;
}

void ItemPartsContainerWidget::set_parts_list(std::shared_ptr<ItemPartsList> list) {
  set_parts_source(PartsListSource(std::move(list)));
}

void ItemPartsContainerWidget::set_parts_source(PartsListSource source) {
  parts_widget_->set_parts_source(std::move(source));
  show_selected_part_editor();
}

const std::shared_ptr<ItemPartsList> &ItemPartsContainerWidget::parts_list() const {
  return parts_widget_->parts_list();
}

ItemPartBase *ItemPartsContainerWidget::part_at(int index) const {
  return parts_widget_->part_at(index);
}

bool ItemPartsContainerWidget::editor_shows(const ItemPartBase *part, int index) const {
  if (!current_editor_) return part == nullptr;
  return current_editor_->part().get() == part && current_editor_->part_index() == index;
}

void ItemPartsContainerWidget::show_selected_part_editor() {
  // The old editor is told to clear its part before another opens, and also when nothing is
  // selected.
  if (current_editor_) {
    current_editor_->clear_part();
    current_editor_ = nullptr;
  }
  bool visible = false;
  if (const auto chip = parts_widget_->selected_chip(); chip && chip->part()) {
    if (ItemControlsBaseWidget *editor = editor_for_type(chip->part()->type())) {
      editor_stack_->setCurrentIndex(editor->page_index());
      current_editor_ = editor;
      visible = true;
      editor_stack_->setVisible(true);
      // Comes last, so current_editor_ and the visible page are already right for whatever loading
      // the part sets off.
      editor->set_part(chip->part(), parts_widget_->selected_index());
    }
  }
  editor_stack_->setVisible(visible);
  update_controls_height();
}

// Drops the cached size of the stack's layout before adjustSize() measures again, since another
// page, or none, may now be shown.
void ItemPartsContainerWidget::update_controls_height() {
  editor_stack_->updateGeometry();
  if (editor_stack_->layout()) editor_stack_->layout()->invalidate();
  adjustSize();
  updateGeometry();
  Q_EMIT controls_height_changed();
}

// An edited setting can change a chip's summary and with it the chip's width, hence the relayout.
void ItemPartsContainerWidget::notify_part_changed(ItemPartBase *part) {
  parts_widget_->relayout();
  if (current_editor_) current_editor_->refresh_if_current(part);
  Q_EMIT changed();
}

// Takes ownership of command. QUndoStack::push() calls redo() itself, so the change is made once
// on either path.
void ItemPartsContainerWidget::push_undo(QUndoCommand *command) {
  if (undo_stack_) {
    undo_stack_->push(command);
  } else {
    // Without a stack (a container standing alone) the change is still made.
    command->redo();
    // No stack holds the command, so it is freed here and the change can't be undone.
    delete command;
  }
}
