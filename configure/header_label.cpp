/*
 * Draws bold header text in the header colours, either through a caller's painter or as a widget
 * with its own background.
 */
#include "configure/header_label.h"

#include "configure/palette.h"

#include <QPainter>
#include <QTextOption>

void draw_header_text(QPainter &painter, const QString &text) {
  // The bold font and the pen stay set on the caller's painter afterwards.
  QFont font = painter.font();
  font.setWeight(QFont::Bold);
  painter.setFont(font);
  painter.setPen(header_text_color());
  QRectF area = painter.viewport();
  area.moveTopLeft(QPointF(4, 4));
  painter.drawText(area, text, QTextOption());
}

HeaderLabel::HeaderLabel(const QString &text, QWidget *parent) : QWidget(parent), text_(text) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize HeaderLabel::sizeHint() const {
  // Width comes from the Expanding policy; Fixed holds the height at 28.
  return {0, 28};
}

void HeaderLabel::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), header_background_color());
  QFont font = painter.font();
  font.setWeight(QFont::Bold);
  painter.setFont(font);
  painter.setPen(header_text_color());
  painter.drawText(rect().adjusted(18, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text_);
}

void HeaderLabel::changeEvent(QEvent *event) {
  // Colours are fetched on each paint, so repainting is enough.
  if (is_palette_change(event)) update();
  QWidget::changeEvent(event);
}
