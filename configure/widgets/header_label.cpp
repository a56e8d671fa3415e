/*
 * Draws bold titles in two placements, which share one helper for font and pen. HeaderLabel fills
 * its whole rectangle first and then draws its title over it, again at each palette change.
 */
#include "configure/widgets/header_label.h"

#include "configure/widgets/palette.h"

#include <QPainter>
#include <QTextOption>

namespace {

constexpr int title_indent = 18;

// The painter keeps this font and pen afterwards: a caller that goes on drawing must set its own
// or save and restore around the call.
void use_title_font_and_pen(QPainter &painter) {
  QFont font = painter.font();
  font.setWeight(QFont::Bold);
  painter.setFont(font);
  painter.setPen(header_text_color());
}

} // namespace

void draw_header_title(QPainter &painter, const QRect &band, const QString &title) {
  use_title_font_and_pen(painter);
  painter.drawText(band.adjusted(title_indent, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, title);
}

void draw_header_text(QPainter &painter, const QString &text) {
  use_title_font_and_pen(painter);
  QRectF area = painter.viewport();
  area.moveTopLeft(QPointF(4, 4));
  // The default QTextOption wraps between words, so a long text continues on further lines.
  painter.drawText(area, text, QTextOption());
}

HeaderLabel::HeaderLabel(const QString &text, QWidget *parent) : QWidget(parent), text_(text) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize HeaderLabel::sizeHint() const {
  // The width of 0 asks for nothing; the Expanding policy lets the layout stretch the label.
  return {0, 28};
}

void HeaderLabel::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), header_background_color());
  draw_header_title(painter, rect(), text_);
}

void HeaderLabel::changeEvent(QEvent *event) {
  if (is_palette_change(event)) update();
  QWidget::changeEvent(event);
}
