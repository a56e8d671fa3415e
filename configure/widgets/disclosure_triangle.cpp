/*
 * Works out three corners from a centre and a side length, fills them, and wraps that painting in
 * a small fixed-size widget. A left click only emits a signal and leaves expanded_ as it is; the
 * turn comes when set_expanded changes the flag and requests a repaint, and paintEvent then asks
 * for the current header colour.
 */
#include "configure/widgets/disclosure_triangle.h"

#include "configure/widgets/palette.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

void draw_disclosure_triangle(QPainter &painter, QPointF centre, bool expanded, const QColor &color,
                              double size) {
  // Half the height of an equilateral triangle of side `size`.
  const double h = size * 0.4330127;
  const double cx = centre.x(), cy = centre.y();
  QPolygonF corners;
  // With size 10, h is about 4.33: around (7, 7) the expanded triangle has corners (2, 2.67), (12,
  // 2.67) and (7, 11.33).
  if (expanded)
    corners << QPointF(cx - size / 2, cy - h) << QPointF(cx + size / 2, cy - h)
            << QPointF(cx, cy + h);
  else
    corners << QPointF(cx - h, cy - size / 2) << QPointF(cx - h, cy + size / 2)
            << QPointF(cx + h, cy);
  // The caller's pen, brush and render hints come back at restore, so the triangle can be drawn in
  // the middle of other painting.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawPolygon(corners, Qt::OddEvenFill);
  painter.restore();
}

DisclosureTriangle::DisclosureTriangle(QWidget *parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
}

void DisclosureTriangle::set_expanded(bool expanded) {
  if (expanded_ == expanded) return;
  expanded_ = expanded;
  update();
}

QSize DisclosureTriangle::sizeHint() const {
  return {14, 14};
}

void DisclosureTriangle::mousePressEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  Q_EMIT clicked();
  event->accept();
}

void DisclosureTriangle::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  draw_disclosure_triangle(painter, QPointF(width() / 2.0, height() / 2.0), expanded_,
                           header_text_color(), disclosure_triangle_size);
}
