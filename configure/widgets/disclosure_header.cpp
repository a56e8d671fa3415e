/*
 * Draws a clickable band with a triangle and a title, and keeps the expanded and hovered states
 * that painting reads. A left click flips the state and emits toggled; showing or hiding content
 * is left to the receiver.
 */
#include "configure/widgets/disclosure_header.h"

#include "configure/widgets/disclosure_triangle.h"
#include "configure/widgets/header_label.h"
#include "configure/widgets/palette.h"

#include <QMouseEvent>
#include <QPainter>

DisclosureHeader::DisclosureHeader(const QString &title, QWidget *parent)
    : QWidget(parent), title_(title) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
}

// Emits no signal, so code that answers toggled can call this without starting a loop.
void DisclosureHeader::set_expanded(bool expanded) {
  if (expanded_ == expanded) return;
  expanded_ = expanded;
  update();
}

QColor DisclosureHeader::hover_color() {
  return hover_background_color();
}

QSize DisclosureHeader::sizeHint() const {
  // The fixed vertical policy holds the height at 28, while the width comes from the layout.
  return {0, 28};
}

void DisclosureHeader::mousePressEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  // The state changes before the signal, so receivers already see the new value.
  set_expanded(!expanded_);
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
  painter.fillRect(rect(), header_band_color(hovered_));
  draw_disclosure_triangle(painter, QPointF(9, height() / 2.0), expanded_, header_text_color(),
                           disclosure_triangle_size);
  draw_header_title(painter, rect(), title_);
}

void DisclosureHeader::changeEvent(QEvent *event) {
  if (is_palette_change(event)) update();
  QWidget::changeEvent(event);
}
