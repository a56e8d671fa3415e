// The editor of one parts list of a text command: the parts row in a
// sideways-scrolling area above the editor panel of the selected part.
#pragma once

#include "configure/parts/parts_list_source.h"

#include <QWidget>

#include <map>
#include <memory>
#include <vector>

class ExemplarItemProvider;
class ItemControlsBaseWidget;
class ItemPartBase;
class ItemPartsList;
class ItemPartsWidget;
class QScrollArea;
class QUndoCommand;
class QUndoStack;
class VariableSizeStackedWidget;

class ItemPartsContainerWidget : public QWidget {
  Q_OBJECT

public:
  ItemPartsContainerWidget(std::vector<int> part_types, bool folders, QUndoStack *undo_stack,
                           ExemplarItemProvider *exemplar_item_provider, QWidget *parent);
  ~ItemPartsContainerWidget() override;

  void set_parts_list(std::shared_ptr<ItemPartsList> list);
  void set_parts_source(PartsListSource source);
  const std::shared_ptr<ItemPartsList> &parts_list() const;
  ItemPartBase *part_at(int index) const;
  void notify_part_changed(ItemPartBase *part);
  void show_selected_part_editor();
  void update_controls_height();
  void push_undo(QUndoCommand *command);
  // Whether the open editor edits this part at this position (no editor open
  // and no part count as the same).
  bool editor_shows(const ItemPartBase *part, int index) const;

  ItemPartsWidget *parts_widget() const { return parts_widget_; }
  QUndoStack *undo_stack() const { return undo_stack_; }
  ExemplarItemProvider *exemplar_item_provider() const { return exemplar_item_provider_; }
  VariableSizeStackedWidget *editor_stack() const { return editor_stack_; }
  ItemControlsBaseWidget *current_editor() const { return current_editor_; }
  ItemControlsBaseWidget *editor_for_type(int type) const;

Q_SIGNALS:
  void changed();
  void controls_height_changed();

private:
  void add_part_editors(const std::vector<int> &part_types);

  QUndoStack *undo_stack_;
  ExemplarItemProvider *exemplar_item_provider_;
  QScrollArea *scroll_area_;
  ItemPartsWidget *parts_widget_;
  VariableSizeStackedWidget *editor_stack_;
  std::map<int, ItemControlsBaseWidget *> editors_;
  ItemControlsBaseWidget *current_editor_ = nullptr;
};
