/*
 * Draws a clickable section header with a triangle and a bold title, and keeps the expanded and
 * hovered states that the painting reads. A left click flips the state and emits toggled, while
 * set_expanded changes it silently, so code that sets the state does not set off its own handler.
 */
#include "configure/disclosure_header.h"

#include "configure/disclosure_triangle.h"
#include "configure/palette.h"

#include <QMouseEvent>
#include <QPainter>

DisclosureHeader::DisclosureHeader(const QString &title, QWidget *parent)
    : QWidget(parent), title_(title) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
}

void DisclosureHeader::set_expanded(bool expanded) {
  if (expanded_ == expanded) return;
  expanded_ = expanded;
  update();
}

QColor DisclosureHeader::hover_color() {
  return hover_background_color();
}

QSize DisclosureHeader::sizeHint() const {
  // The width is left to the layout through the Expanding policy; the height stays at 28.
  return {0, 28};
}

void DisclosureHeader::mousePressEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  // The state changes before the signal, so a slot that asks the header sees the new value.
  expanded_ = !expanded_;
  update();
  Q_EMIT toggled(expanded_);
  event->accept();
}

void DisclosureHeader::enterEvent(QEnterEvent *) {
  hovered_ = true;
  update();
}

void DisclosureHeader::leaveEvent(QEvent *) {
  hovered_ = false;
  update();
}

void DisclosureHeader::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), hovered_ ? hover_background_color() : header_background_color());
  QFont font = painter.font();
  font.setWeight(QFont::Bold);
  painter.setFont(font);
  const QColor text = header_text_color();
  draw_disclosure_triangle(painter, QPointF(9, height() / 2.0), expanded_, text, 10);
  painter.setPen(text);
  // The title starts at 18, right of the triangle, and its width loses the same 18: a header 200
  // wide leaves 182.
  painter.drawText(QRect(18, 0, width() - 18, height()), Qt::AlignLeft | Qt::AlignVCenter, title_);
}

void DisclosureHeader::changeEvent(QEvent *event) {
  // Colours are fetched at every paint, so a repaint is enough.
  if (is_palette_change(event)) update();
  QWidget::changeEvent(event);
}
