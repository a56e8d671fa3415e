// The parts row: a palette chip per offered part type above a drop zone that
// shows the edited list's parts as chips. Drag to add, reorder and delete;
// every change of the list is one undo step.
#pragma once

#include "configure/parts/item_part_draw.h"
#include "configure/parts/parts_list_source.h"

#include <QPoint>
#include <QPointF>
#include <QWidget>

#include <list>
#include <memory>
#include <vector>

class ItemPartBase;
class ItemPartsContainerWidget;
class ItemPartsList;
class QTimer;

class ItemPartsWidget : public QWidget {
  Q_OBJECT

public:
  static constexpr int drop_zone_top = 32;
  static constexpr int drop_zone_bottom = 100;
  static constexpr int part_chips_top = 36;
  static constexpr int palette_top = 4;
  static constexpr int gap = 4;

  ItemPartsWidget(std::vector<int> part_types, bool folders, ItemPartsContainerWidget *container,
                  QWidget *parent);
  ~ItemPartsWidget() override;

  // A list standing alone, or the one a command holds: the undo steps of the
  // row find it again through its source when they are applied.
  void set_parts_list(std::shared_ptr<ItemPartsList> list);
  void set_parts_source(PartsListSource source);
  const std::shared_ptr<ItemPartsList> &parts_list() const { return list_; }
  const PartsListSource &parts_source() const { return source_; }
  void sync_with_list();
  void relayout();
  void remove_part(ItemPartBase *part);
  ItemPartBase *part_at(int index) const;
  std::shared_ptr<ItemPartBaseDraw> selected_chip() const;
  int selected_index() const { return selected_index_; }

  const std::vector<std::shared_ptr<ItemPartBaseDraw>> &palette_chips() const {
    return palette_chips_;
  }
  const std::vector<std::shared_ptr<ItemPartBaseDraw>> &part_chips() const { return part_chips_; }
  int label_width() const { return label_width_; }
  int marker_x() const { return marker_x_; }
  int insertion_index() const { return insertion_index_; }
  const PartDrawFonts &fonts() const { return fonts_; }
  bool animating() const { return !animating_chips_.empty(); }
  // Ends every running animation at its target at once.
  void finish_animations();

  QSize sizeHint() const override;

public Q_SLOTS:
  void tick();

protected:
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void changeEvent(QEvent *event) override;

private:
  std::shared_ptr<ItemPartBaseDraw> chip_at(const QPoint &point) const;
  int part_chip_index(const ItemPartBaseDraw *chip) const;
  void set_current_hover(const std::shared_ptr<ItemPartBaseDraw> &chip);
  // Moves the chip toward the target; a chip already there stays put.
  void start_animation(const std::shared_ptr<ItemPartBaseDraw> &chip, const QRectF &target,
                       std::int64_t now);
  void push_list_change(const QString &text);
  void remove_chip_at(int index);
  void add_part_from_palette(const std::shared_ptr<ItemPartBaseDraw> &palette_chip);
  void drop_part_chip();
  void drop_palette_chip();
  void place_palette_chip(int index);
  QRectF palette_home(int index) const;
  QRectF marker_rect(int x) const;

  ItemPartsContainerWidget *container_;
  bool folders_;
  std::shared_ptr<ItemPartsList> list_;
  PartsListSource source_;
  std::vector<std::shared_ptr<ItemPartBaseDraw>> palette_chips_;
  std::vector<std::shared_ptr<ItemPartBaseDraw>> part_chips_;
  std::vector<QRectF> press_snapshot_;
  int selected_index_ = -1;
  bool pressed_ = false;
  QPoint press_position_;
  std::weak_ptr<ItemPartBaseDraw> current_chip_;
  QPointF start_position_;
  int pressed_index_ = -1;
  int marker_x_ = -1;
  int insertion_index_ = -1;
  bool in_drop_zone_ = false;
  QTimer *timer_;
  std::list<std::shared_ptr<ItemPartBaseDraw>> animating_chips_;
  PartDrawFonts fonts_;
  int label_width_ = 0;
};
