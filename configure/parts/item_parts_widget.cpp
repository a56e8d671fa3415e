/*
 * Shows a palette of part types above a strip of the list's parts, both as chips that can be
 * clicked or dragged. A press picks the current chip, moves work out an insertion index, and the
 * release adds, reorders or deletes. These edits rearrange only part_chips_; push_list_change()
 * then turns the chip order into an undo step, and sync_with_list() matches the chips to the
 * resulting list. Movement runs through start_animation() and a timer that is active only while
 * chips are moving.
 */
#include "configure/parts/item_parts_widget.h"

#include "configure/parts/item_parts_container_widget.h"
#include "configure/parts/undo_items_list_change.h"
#include "configure/widgets/palette.h"
#include "core/item_part.h"

#include <QDateTime>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <iterator>

namespace {

// Animation starts and steps both take their time from here, so they can be compared.
std::int64_t now_ms() {
  return QDateTime::currentDateTime().toMSecsSinceEpoch();
}

// Used for measuring the label in the constructor and for painting it, so the reserved width fits
// the text. A 10 point base gives 9.5 points.
QFont label_font(const QFont &base) {
  QFont font = base;
  font.setPointSizeF(base.pointSizeF() * 0.95);
  return font;
}

} // namespace

ItemPartsWidget::ItemPartsWidget(std::vector<int> part_types, bool folders,
                                 ItemPartsContainerWidget *container, QWidget *parent)
    : QWidget(parent), container_(container), folders_(folders), timer_(nullptr), fonts_(font()) {
  use_window_color(*this, parts_strip_background_color());
  setAutoFillBackground(true);
  setMouseTracking(true);
  // A click on a chip ends the typing in the open editor's field first, while
  // that field's part is still the edited one.
  setFocusPolicy(Qt::ClickFocus);
  label_width_ = QFontMetrics(label_font(font())).boundingRect(tr("Drag to add:")).width() + 8;
  for (std::size_t i = 0; i < part_types.size(); ++i) {
    std::shared_ptr<ItemPartBaseDraw> chip = create_part_draw_for_type(part_types[i]);
    chip->set_rect(QRectF(0, 0, chip->width(fonts_), ItemPartBaseDraw::palette_height));
    palette_chips_.push_back(std::move(chip));
    // Chips must be placed in index order, since each home is derived from the chip before it.
    place_palette_chip(static_cast<int>(i));
  }
  timer_ = new QTimer(this);
  // At 10 ms a tick, a 200 ms animation gets about 20 steps.
  timer_->setInterval(10);
  connect(timer_, SIGNAL(timeout()), this, SLOT(tick()));
  setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
}

ItemPartsWidget::~ItemPartsWidget() = default;

// Starts from the left neighbour's target_right(), not its present rect, so the result doesn't
// depend on where an animation has got to. The first chip stands after the label.
QRectF ItemPartsWidget::palette_home(int index) const {
  const double x = index == 0
                       ? label_width_ + gap
                       : palette_chips_[static_cast<std::size_t>(index) - 1]->target_right() + gap;
  const auto &chip = palette_chips_[static_cast<std::size_t>(index)];
  return QRectF(x, palette_top, chip->width(fonts_), ItemPartBaseDraw::palette_height);
}

void ItemPartsWidget::place_palette_chip(int index) {
  palette_chips_[static_cast<std::size_t>(index)]->move_to(palette_home(index).topLeft());
}

// The wider of the two rows sets the width, with one closing gap; the height is fixed.
QSize ItemPartsWidget::sizeHint() const {
  int palette_width = label_width_;
  for (const auto &chip : palette_chips_)
    palette_width += static_cast<int>(chip->rect().width()) + gap;
  int parts_width = 0;
  for (const auto &chip : part_chips_)
    parts_width += static_cast<int>(chip->rect().width()) + gap;
  return QSize(std::max(palette_width, parts_width) + gap, 104);
}

void ItemPartsWidget::set_parts_list(std::shared_ptr<ItemPartsList> list) {
  set_parts_source(PartsListSource(std::move(list)));
}

// Switches to another list with nothing selected. Chips are kept only for the very same part
// objects; other parts get fresh chips that slide in. Unlike sync_with_list(), it doesn't match
// equal clones and tells the container nothing.
void ItemPartsWidget::set_parts_source(PartsListSource source) {
  source_ = std::move(source);
  std::shared_ptr<ItemPartsList> list = source_.list();
  selected_index_ = -1;
  std::vector<std::shared_ptr<ItemPartBaseDraw>> old_chips = std::move(part_chips_);
  std::vector<bool> reused(old_chips.size(), false);
  list_ = std::move(list);
  part_chips_.clear();
  std::vector<std::shared_ptr<ItemPartBaseDraw>> fresh;
  if (list_) {
    for (const auto &part : *list_) {
      std::shared_ptr<ItemPartBaseDraw> chip;
      for (std::size_t i = 0; i < old_chips.size() && !chip; ++i) {
        // The reused flag keeps one chip from standing for two entries if the list holds the same
        // part twice.
        if (!reused[i] && old_chips[i]->part() == part) {
          reused[i] = true;
          chip = old_chips[i];
        }
      }
      if (!chip) {
        chip = create_part_draw_for_part(part);
        fresh.push_back(chip);
      }
      part_chips_.push_back(std::move(chip));
    }
  }
  // The current chip may belong to the old list.
  current_chip_.reset();
  relayout();
  // Runs after relayout(), which has given the fresh chips their targets.
  for (const auto &chip : fresh)
    chip->slide_in_from_left();
}

// Matches the chips to the list in four passes, from the surest match to none: same object, equal
// settings, same type, new chip. Keeping a chip lets it glide from its present place and keeps the
// selection on it, even when an undo or redo has put clones in the list.
void ItemPartsWidget::sync_with_list() {
  // The selection is remembered as a chip, not an index, because positions may change below.
  const std::shared_ptr<ItemPartBaseDraw> remembered = selected_chip();
  const int old_selected = selected_index_;
  std::vector<std::shared_ptr<ItemPartBase>> parts;
  if (list_) parts.assign(list_->begin(), list_->end());
  // A reference, not a copy: part_chips_ must stay untouched until the result is moved in at the
  // end.
  std::vector<std::shared_ptr<ItemPartBaseDraw>> &old_chips = part_chips_;
  std::vector<std::shared_ptr<ItemPartBaseDraw>> result(parts.size());
  std::vector<bool> old_matched(old_chips.size(), false);

  // The very same part objects keep their chips.
  for (std::size_t j = 0; j < parts.size(); ++j) {
    for (std::size_t i = 0; i < old_chips.size(); ++i) {
      if (!old_matched[i] && old_chips[i]->part() == parts[j]) {
        old_matched[i] = true;
        result[j] = old_chips[i];
        break;
      }
    }
  }

  // Clones with equal settings, in order: a longest common subsequence.
  std::vector<std::size_t> new_left, old_left;
  for (std::size_t j = 0; j < parts.size(); ++j)
    if (!result[j]) new_left.push_back(j);
  for (std::size_t i = 0; i < old_chips.size(); ++i)
    if (!old_matched[i]) old_left.push_back(i);
  // Takes positions among the leftovers, which old_left and new_left map back to chips and parts.
  const auto equal = [&](std::size_t oi, std::size_t nj) {
    const auto &old_part = old_chips[old_left[oi]]->part();
    return old_part && parts[new_left[nj]]->equals(*old_part);
  };
  const std::size_t n_old = old_left.size(), n_new = new_left.size();
  // lengths[i][j] is the longest match between the first i leftover chips and the first j leftover
  // parts. Row and column 0 stay zero for the empty case. Chips A B C against parts A C give
  // lengths[3][2] = 2.
  std::vector<std::vector<int>> lengths(n_old + 1, std::vector<int>(n_new + 1, 0));
  for (std::size_t i = 1; i <= n_old; ++i)
    for (std::size_t j = 1; j <= n_new; ++j)
      lengths[i][j] = equal(i - 1, j - 1) ? lengths[i - 1][j - 1] + 1
                                          : std::max(lengths[i - 1][j], lengths[i][j - 1]);
  // Walks back from the full lengths to pick the pairs. For A B C against A C: C pairs with C,
  // then B and A differ and lengths[1][1] = 1 is not below lengths[2][0] = 0, so B is passed over,
  // and A pairs with A. B stays free for the next pass.
  for (std::size_t i = n_old, j = n_new; i > 0 && j > 0;) {
    if (equal(i - 1, j - 1)) {
      const std::size_t oi = old_left[i - 1], nj = new_left[j - 1];
      // The chip must point at the list's own object, as the pass above and the editor compare
      // parts by address.
      old_chips[oi]->set_part(parts[nj]);
      result[nj] = old_chips[oi];
      old_matched[oi] = true;
      --i;
      --j;
    } else if (lengths[i - 1][j] < lengths[i][j - 1]) {
      --j;
    } else {
      --i;
    }
  }

  // Chips of the same type take the remaining parts.
  for (std::size_t j = 0; j < parts.size(); ++j) {
    if (result[j]) continue;
    for (std::size_t i = 0; i < old_chips.size(); ++i) {
      // Only the type has to agree, because the chip's class is chosen by type. A part whose
      // settings changed thus keeps its chip instead of flying in anew.
      if (!old_matched[i] && old_chips[i]->part_type() == parts[j]->type()) {
        old_matched[i] = true;
        old_chips[i]->set_part(parts[j]);
        result[j] = old_chips[i];
        break;
      }
    }
  }

  // New chips fly in from their palette chip.
  for (std::size_t j = 0; j < parts.size(); ++j) {
    if (result[j]) continue;
    std::shared_ptr<ItemPartBaseDraw> chip = create_part_draw_for_part(parts[j]);
    // Stays an empty rect at the origin if the palette has no chip of this type.
    QRectF start;
    for (const auto &palette_chip : palette_chips_) {
      if (palette_chip->part_type() == parts[j]->type()) {
        start = palette_chip->rect();
        break;
      }
    }
    chip->set_rect(start);
    result[j] = std::move(chip);
  }

  // Ends as -1 when the selected chip has been dropped.
  selected_index_ = -1;
  for (std::size_t j = 0; j < result.size(); ++j)
    if (remembered && result[j] == remembered) selected_index_ = static_cast<int>(j);
  // A dropped chip no longer is the current one.
  if (const auto current = current_chip_.lock();
      current && !current->is_palette() &&
      std::find(result.begin(), result.end(), current) == result.end())
    current_chip_.reset();
  // This list shares ownership, so a dropped chip left in it would live on and keep being stepped.
  // Palette chips are never in result and must be spared.
  animating_chips_.remove_if([&](const std::shared_ptr<ItemPartBaseDraw> &chip) {
    return !chip->is_palette() && std::find(result.begin(), result.end(), chip) == result.end();
  });
  part_chips_ = std::move(result);
  relayout();

  // The editor follows the list's current part: after an undo or redo the
  // selected chip may show another part object or stand elsewhere, and the
  // editor must never go on editing a part the list no longer holds.
  const auto selected = selected_chip();
  // The index alone isn't enough: after an undo the same position can hold a different part
  // object.
  if (selected_index_ != old_selected ||
      !container_->editor_shows(selected ? selected->part().get() : nullptr, selected_index_))
    container_->show_selected_part_editor();
  Q_EMIT container_->changed();
}

// Gives each part chip its target from left to right and lets it glide there. With widths 80 and
// 100, the chips aim for x = gap and x = 80 + 2 * gap. Call it whenever the chips, their order or
// their widths change.
void ItemPartsWidget::relayout() {
  const std::int64_t now = now_ms();
  double x = gap;
  for (const auto &chip : part_chips_) {
    const int w = chip->width(fonts_);
    start_animation(chip, QRectF(x, part_chips_top, w, ItemPartBaseDraw::part_height), now);
    x += w + gap;
  }
  updateGeometry();
  update();
}

void ItemPartsWidget::finish_animations() {
  // A full duration past now is beyond the end of any running animation: one begun 50 ms ago is
  // stepped at 250 ms of its 200.
  const std::int64_t later = now_ms() + ItemPartBaseDraw::animation_ms;
  for (const auto &chip : animating_chips_)
    chip->step_animation(later);
  animating_chips_.clear();
  timer_->stop();
  update();
}

// Reads the list, not the chips, and returns null without a list or for an index out of range.
ItemPartBase *ItemPartsWidget::part_at(int index) const {
  if (!list_ || index < 0 || index >= static_cast<int>(list_->size())) return nullptr;
  return std::next(list_->begin(), index)->get();
}

std::shared_ptr<ItemPartBaseDraw> ItemPartsWidget::selected_chip() const {
  if (selected_index_ < 0 || selected_index_ >= static_cast<int>(part_chips_.size())) return {};
  return part_chips_[static_cast<std::size_t>(selected_index_)];
}

// Tests the present rects, so a moving chip is hit where it is drawn. Where chips overlap, the
// palette wins.
std::shared_ptr<ItemPartBaseDraw> ItemPartsWidget::chip_at(const QPoint &point) const {
  for (const auto &chip : palette_chips_)
    if (chip->rect().contains(point)) return chip;
  for (const auto &chip : part_chips_)
    if (chip->rect().contains(point)) return chip;
  return {};
}

// Returns -1 for a palette chip, which callers use to tell the two kinds apart.
int ItemPartsWidget::part_chip_index(const ItemPartBaseDraw *chip) const {
  for (std::size_t i = 0; i < part_chips_.size(); ++i)
    if (part_chips_[i].get() == chip) return static_cast<int>(i);
  return -1;
}

void ItemPartsWidget::start_animation(const std::shared_ptr<ItemPartBaseDraw> &chip,
                                      const QRectF &target, std::int64_t now) {
  if (!chip->animate_to(target, now)) return;
  // A chip already under way only gets its new target; listing it twice would step it twice a
  // tick.
  if (std::find(animating_chips_.begin(), animating_chips_.end(), chip) == animating_chips_.end())
    animating_chips_.push_back(chip);
  if (!timer_->isActive()) timer_->start();
}

void ItemPartsWidget::tick() {
  // One time for all chips keeps them in step with each other.
  const std::int64_t now = now_ms();
  // Only where the moving chips were and are now: the rest of the row stays.
  animating_chips_.remove_if([this, now](const std::shared_ptr<ItemPartBaseDraw> &chip) {
    update(chip->update_rect());
    const bool moving = chip->step_animation(now);
    update(chip->update_rect());
    return !moving;
  });
  if (animating_chips_.empty()) timer_->stop();
}

// The current chip is both the hovered one and, during a press, the dragged one. A null chip
// clears it.
void ItemPartsWidget::set_current_hover(const std::shared_ptr<ItemPartBaseDraw> &chip) {
  const auto current = current_chip_.lock();
  if (current == chip) return;
  if (current) {
    current->set_hovered(false);
    update(current->update_rect());
  }
  current_chip_ = chip;
  if (chip) {
    chip->set_hovered(true);
    update(chip->update_rect());
  }
}

// A strip 4 pixels wide centred on x: 50 gives 48 to 52.
QRectF ItemPartsWidget::marker_rect(int x) const {
  return QRectF(x - 2, drop_zone_top, 4, drop_zone_bottom - drop_zone_top);
}

void ItemPartsWidget::mousePressEvent(QMouseEvent *event) {
  // Set even when no chip is hit, so that the release on empty ground clears the selection.
  pressed_ = true;
  press_position_ = event->position().toPoint();
  const auto chip = chip_at(press_position_);
  set_current_hover(chip);
  if (chip) {
    start_position_ = chip->rect().topLeft();
    pressed_index_ = part_chip_index(chip.get());
    // For a part chip this means "stay here"; for a palette chip it is -1, which
    // drop_palette_chip() reads as a plain click if the chip hasn't moved.
    insertion_index_ = pressed_index_;
    // A click without any move must not look like a drag out of the zone, which deletes the part.
    in_drop_zone_ = true;
    // Insertion places are judged by where the chips stood at the press, since the dragged chip's
    // own rect moves.
    press_snapshot_.clear();
    for (const auto &part_chip : part_chips_)
      press_snapshot_.push_back(part_chip->rect());
  }
  event->accept();
}

void ItemPartsWidget::mouseMoveEvent(QMouseEvent *event) {
  const QPoint pointer = event->position().toPoint();
  if (!pressed_) {
    set_current_hover(chip_at(pointer));
    return;
  }
  const auto chip = current_chip_.lock();
  if (!chip) return;
  update(chip->update_rect());
  const QPoint d = pointer - press_position_;
  // Within 5 pixels of the press the chip stays put, so a shaky click is no drag. An offset of (3,
  // 3) gives 18 and holds it; (3, 4) gives 25 and moves it.
  const QPointF top_left =
      d.x() * d.x() + d.y() * d.y() < 25 ? start_position_ : start_position_ + QPointF(d);
  chip->move_to(top_left);
  // The pointer's height decides, not the chip's rect. Grey shows that a release here would remove
  // the part.
  in_drop_zone_ = pointer.y() >= drop_zone_top && pointer.y() <= drop_zone_bottom;
  chip->set_greyed(!in_drop_zone_);
  update(chip->update_rect());

  int index = -1, marker = -1;
  if (in_drop_zone_) {
    // The index is that of the first chip whose centre lies right of the pointer, or the chip
    // count when there is none. With centres at 50, 150 and 250, a pointer at 160 gives 2.
    index = static_cast<int>(press_snapshot_.size());
    int x = press_snapshot_.empty() ? 0 : static_cast<int>(press_snapshot_.back().right());
    for (std::size_t i = 0; i < press_snapshot_.size(); ++i) {
      if (press_snapshot_[i].center().x() > pointer.x()) {
        index = static_cast<int>(i);
        x = static_cast<int>(press_snapshot_[i].left() - gap);
        break;
      }
    }
    marker = x + 2;
    // The places on either side of the dragged chip would leave the order as it is. The test for
    // >= 0 matters for palette chips: their -1 + 1 is 0 and would block inserting at the front.
    if (pressed_index_ >= 0 && (index == pressed_index_ || index == pressed_index_ + 1)) {
      index = -1;
      marker = -1;
    }
  }
  // Repaints just the old and new marker strips, and only when the marker moves.
  if (marker != marker_x_) {
    if (marker_x_ != -1) update(marker_rect(marker_x_).toAlignedRect());
    marker_x_ = marker;
    if (marker_x_ != -1) update(marker_rect(marker_x_).toAlignedRect());
  }
  insertion_index_ = index;
}

void ItemPartsWidget::mouseReleaseEvent(QMouseEvent *event) {
  // Only a release that ends a press of ours drops anything: the hovered chip
  // is never deleted by a stray release.
  if (!pressed_) return;
  if (const auto chip = current_chip_.lock()) {
    if (chip->is_palette())
      drop_palette_chip();
    else
      drop_part_chip();
  }
  // Locked again because the drop may have cleared the current chip (a deletion) or replaced it
  // with the newly added one, which then becomes the selected chip.
  const auto current = current_chip_.lock();
  selected_index_ = current ? part_chip_index(current.get()) : -1;
  marker_x_ = -1;
  insertion_index_ = -1;
  in_drop_zone_ = false;
  pressed_ = false;
  update();
  event->accept();
  container_->show_selected_part_editor();
}

void ItemPartsWidget::leaveEvent(QEvent *event) {
  // During a drag the chip must stay current even outside the widget, or the release would have
  // nothing to drop.
  if (!pressed_) set_current_hover(nullptr);
  QWidget::leaveEvent(event);
}

// Ends the drag of a part chip in one of three ways: it glides back, moves to a new place, or is
// deleted when released outside the zone.
void ItemPartsWidget::drop_part_chip() {
  const auto chip = current_chip_.lock();
  const int i = part_chip_index(chip.get());
  if (i < 0) return;
  chip->set_greyed(false);
  const int a = insertion_index_;
  // -1 and i + 1 come from a move, i from a click that never moved.
  if (in_drop_zone_ && (a == -1 || a == i || a == i + 1)) {
    const double x =
        i == 0 ? gap : part_chips_[static_cast<std::size_t>(i) - 1]->target_right() + gap;
    start_animation(chip,
                    QRectF(x, part_chips_top, chip->width(fonts_), ItemPartBaseDraw::part_height),
                    now_ms());
  } else if (in_drop_zone_) {
    auto moved = part_chips_[static_cast<std::size_t>(i)];
    part_chips_.erase(part_chips_.begin() + i);
    // Erasing at i shifts the later chips left, so a place beyond i drops by one. Moving A in A B
    // C with a = 2 inserts at 1 and gives B A C.
    const int to = a < i ? a : a - 1;
    part_chips_.insert(part_chips_.begin() + to, std::move(moved));
    push_list_change(tr("Reorder Item Parts"));
  } else {
    // With no current chip, mouseReleaseEvent() selects nothing afterwards.
    current_chip_.reset();
    selected_index_ = -1;
    remove_chip_at(i);
  }
  update();
}

void ItemPartsWidget::drop_palette_chip() {
  const auto chip = current_chip_.lock();
  const auto found = std::find(palette_chips_.begin(), palette_chips_.end(), chip);
  if (found == palette_chips_.end()) return;
  const int i = static_cast<int>(found - palette_chips_.begin());
  // An unmoved palette chip was just clicked, which adds its part at the end of the row.
  if (insertion_index_ == -1 && chip->rect().topLeft() == start_position_)
    insertion_index_ = static_cast<int>(part_chips_.size());
  // Released outside the zone: the chip returns home and the list stays as it is.
  if (insertion_index_ == -1) {
    start_animation(chip, palette_home(i), now_ms());
    return;
  }
  // Must come before the palette chip is reset, because the new part chip starts from the rect
  // where that chip was dropped.
  add_part_from_palette(chip);
  // The chip grows back at its home out of nothing.
  const QRectF home = palette_home(i);
  // The new part chip is current now, so set_current_hover() would no longer clear this one's
  // hover.
  chip->set_hovered(false);
  QRectF grown{QPointF(), QSizeF(QSize())};
  grown.moveCenter(home.center());
  chip->set_rect(grown);
  start_animation(chip, home, now_ms());
  push_list_change(tr("Add Item Part"));
}

void ItemPartsWidget::add_part_from_palette(const std::shared_ptr<ItemPartBaseDraw> &palette_chip) {
  std::shared_ptr<ItemPartBase> part = ItemPartFactory::create(palette_chip->part_type());
  std::shared_ptr<ItemPartBaseDraw> chip = create_part_draw_for_part(std::move(part));
  chip->set_rect(palette_chip->rect());
  // An index outside the row means the end.
  const auto at = insertion_index_ >= 0 && insertion_index_ < static_cast<int>(part_chips_.size())
                      ? part_chips_.begin() + insertion_index_
                      : part_chips_.end();
  part_chips_.insert(at, chip);
  current_chip_ = chip;
}

void ItemPartsWidget::remove_chip_at(int index) {
  if (index < 0 || index >= static_cast<int>(part_chips_.size())) return;
  part_chips_.erase(part_chips_.begin() + index);
  push_list_change(tr("Delete Item Part"));
}

// Removes a part by object instead of by drag. Its list position is used as the chip index, so
// part_chips_ must be in the same order as the list. A part not in the list is ignored.
void ItemPartsWidget::remove_part(ItemPartBase *part) {
  if (!list_ || !part) return;
  int i = 0;
  for (const auto &entry : *list_) {
    if (entry.get() == part) break;
    ++i;
  }
  if (i >= static_cast<int>(list_->size())) return;
  if (const auto current = current_chip_.lock(); current && current->part().get() == part)
    current_chip_.reset();
  // Corrected before the chip is erased, so that sync_with_list() finds the right selected chip.
  // With 3 selected, removing 1 makes it 2.
  if (selected_index_ == i)
    selected_index_ = -1;
  else if (selected_index_ > i)
    --selected_index_;
  remove_chip_at(i);
  container_->show_selected_part_editor();
}

// The step's first redo lays the chips out again (sync_with_list), so the
// callers leave that to it.
void ItemPartsWidget::push_list_change(const QString &text) {
  if (!list_) {
    relayout();
    return;
  }
  // list_ still holds the old order here and part_chips_ the new one; callers must therefore
  // change only the chips.
  auto before = std::make_shared<ItemPartsList>(*list_);
  auto after = std::make_shared<ItemPartsList>();
  for (const auto &chip : part_chips_)
    after->push_back(chip->part());
  // Ownership of the command passes to push_undo().
  container_->push_undo(new UndoItemsListChange(text, this, std::move(before), std::move(after)));
}

void ItemPartsWidget::paintEvent(QPaintEvent *event) {
  QPainter painter(this);
  const QRect area = event->rect();
  // Only the exposed area is filled, as ticks and drags ask for small parts of the row.
  painter.fillRect(area, palette().brush(QPalette::Window));

  painter.setFont(label_font(font()));
  painter.setPen(drag_label_text_color());
  painter.drawText(QRectF(4, 4, label_width_, 24), Qt::AlignLeft | Qt::AlignVCenter,
                   tr("Drag to add:"));
  painter.setFont(font());

  const QRectF zone(0, drop_zone_top, width(), drop_zone_bottom - drop_zone_top);
  painter.fillRect(zone, drop_zone_background_color());
  if (part_chips_.empty()) {
    QFont hint = font();
    hint.setWeight(QFont::Bold);
    hint.setPointSize(13);
    painter.setFont(hint);
    painter.setPen(drop_zone_hint_text_color());
    painter.drawText(zone.adjusted(68.0 / 3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     folders_ ? tr("Drag and drop parts here to set the text for each folder")
                              : tr("Drag and drop parts here to set the text for each file"));
    painter.setFont(font());
  }

  const auto current = current_chip_.lock();
  const auto selected = selected_chip();
  const auto draw_chip = [&](const std::shared_ptr<ItemPartBaseDraw> &chip) {
    chip->draw(painter, fonts_, selected && chip == selected);
  };
  for (const auto *chips : {&palette_chips_, &part_chips_}) {
    for (const auto &chip : *chips) {
      // Chips outside the exposed area are skipped; the current chip is held back for the end.
      if (chip == current || !chip->update_rect().intersects(area)) continue;
      draw_chip(chip);
    }
  }
  if (marker_x_ != -1) painter.fillRect(marker_rect(marker_x_), insertion_marker_color());
  // Drawn last, so a dragged chip lies above the others and the marker.
  if (current) draw_chip(current);
}

void ItemPartsWidget::changeEvent(QEvent *event) {
  if (is_palette_change(event)) {
    // The strip's colour was set for the old palette and has to be looked up again.
    use_window_color(*this, parts_strip_background_color());
    update();
  }
  QWidget::changeEvent(event);
}
