/*
 * Paints a splitter handle as a filled band with three dots, both coloured by one hover flag and
 * the dark-mode flag. Enter and leave events set the hover flag and request a repaint; the colours
 * are looked up during painting and not stored.
 */
#include "configure/widgets/grip_splitter_handle.h"

#include "configure/widgets/palette.h"

#include <QPainter>

GripSplitterHandle::GripSplitterHandle(Qt::Orientation orientation, QSplitter *parent)
    : QSplitterHandle(orientation, parent) {
  setMouseTracking(true);
}

QColor GripSplitterHandle::dot_color() const {
  if (!hovered_) return header_text_color();
  return is_dark_mode() ? QColor(144, 168, 200) : QColor(96, 128, 160);
}

void GripSplitterHandle::enterEvent(QEnterEvent *event) {
  hovered_ = true;
  update();
  QSplitterHandle::enterEvent(event);
}

void GripSplitterHandle::leaveEvent(QEvent *event) {
  hovered_ = false;
  update();
  QSplitterHandle::leaveEvent(event);
}

void GripSplitterHandle::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), header_band_color(hovered_));
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  painter.setBrush(dot_color());
  // An upright handle 7 wide and 100 high gives w2 = 3 and h2 = 50, so the dots are centred at (3,
  // 45), (3, 50) and (3, 55).
  const int w2 = width() / 2;
  const int h2 = height() / 2;
  constexpr double radius = 1.5;
  // A horizontal splitter has upright handles: the dots stand one above the other.
  for (int offset : {-5, 0, 5}) {
    const QPointF centre =
        orientation() == Qt::Horizontal ? QPointF(w2, h2 + offset) : QPointF(w2 + offset, h2);
    painter.drawEllipse(centre, radius, radius);
  }
}

void GripSplitterHandle::changeEvent(QEvent *event) {
  // A repaint is enough here, because paintEvent fetches its colours afresh.
  if (is_palette_change(event)) update();
  QSplitterHandle::changeEvent(event);
}
