/*
 * Paints a dimming veil with a hole round a target button, a dash running along the hole's edge
 * and a text bubble pointing at it. A timer drives fade_ and phase_, which paintEvent reads for
 * its opacities, the dash's position and the bubble's pulse. Positions are worked out afresh from
 * the button on use, so a resize or a moved button needs no stored layout. A click records the
 * dismissal in the settings, removes the overlay and may pass the click on.
 */
#include "configure/gallery/gallery_overlay.h"

#include "configure/app/settings_names.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr double full_turn = 6.2831853;
// The dash runs round the button twice after the fade-in, then the picture
// stays as it is: an idle window repaints nothing.
constexpr int animation_ticks = 25 + 2 * 210;
// The pattern values of the dashes, in the widths of the narrow dash's pen.
constexpr double dash_pen_width = 3;

QString title_text() {
  return GalleryOverlay::tr("Find more commands here");
}

QString hint_text() {
  return GalleryOverlay::tr("Click anywhere to dismiss");
}

QFont overlay_font(int points, bool bold) {
  QFont font = QApplication::font();
  font.setPointSize(points);
  if (bold) font.setWeight(QFont::Bold);
  return font;
}

// The moving dash and its glow share one pattern and one offset, measured in
// the narrow pen's widths (Qt scales them by each pen's own width).
QPen dash_pen(const QColor &color, double width, double length, double offset) {
  QPen pen(color, width);
  pen.setCapStyle(Qt::RoundCap);
  // The dash takes 30% of the outline and the gap the rest, so the narrow pen shows a single dash.
  // An outline of 300 gives 30 and 70 pen widths, which at width 3 are 90 and 210 pixels.
  pen.setDashPattern({0.3 * length / dash_pen_width, (length - 0.3 * length) / dash_pen_width});
  // The offset is negated so that a growing phase moves the dash forward along the path.
  pen.setDashOffset(-offset / dash_pen_width);
  return pen;
}

} // namespace

bool gallery_overlay_pending() {
  // A missing key reads as false, so the hint is pending on a fresh profile.
  return !QSettings().value(settings_names::gallery_overlay_shown, false).toBool();
}

void mark_gallery_overlay_shown() {
  QSettings().setValue(settings_names::gallery_overlay_shown, true);
}

QColor blend_colors(const QColor &a, const QColor &b, double t) {
  // The cast drops the fraction: from 30 to 40 at t = 0.25 is 30 + 2 = 32.
  auto mix = [t](int from, int to) { return static_cast<int>((to - from) * t) + from; };
  return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()),
                mix(a.alpha(), b.alpha()));
}

GalleryOverlay::GalleryOverlay(QWidget *parent, QAbstractButton *target)
    : QWidget(parent), target_(target), timer_(new QTimer(this)) {
  setAttribute(Qt::WA_TransparentForMouseEvents, false);
  setAttribute(Qt::WA_NoSystemBackground);
  if (parent != nullptr) {
    setGeometry(parent->rect());
    raise();
    // Layouts do not manage the overlay, so it watches the parent's resize events and copies the
    // size in eventFilter.
    parent->installEventFilter(this);
  }
  connect(timer_, &QTimer::timeout, this, &GalleryOverlay::on_animation_tick);
  // 445 ticks of a nominal 16 ms make about 7 seconds of animation.
  timer_->start(16);
}

void GalleryOverlay::on_animation_tick() {
  // Read before the step, so the tick that brings fade_ to 1 still repaints the whole overlay and
  // the veil ends at full strength.
  const bool fading = fade_ < 1;
  if (fading) fade_ = std::min(1.0, fade_ + 0.04);
  phase_ += 0.03;
  // Subtracting a turn, rather than resetting to 0, keeps the remainder, so the dash does not
  // jump. At 0.03 a tick, a turn takes about 210 ticks.
  if (phase_ > full_turn) phase_ -= full_turn;
  if (++ticks_ >= animation_ticks) timer_->stop();
  // Once faded in, only the glow round the button and the bubble change.
  if (fading || !has_visible_target())
    update();
  else
    update(moving_rect());
}

bool GalleryOverlay::is_animating() const {
  return timer_->isActive();
}

QRect GalleryOverlay::moving_rect() const {
  // The glow's pen reaches 4 pixels past the hole, which is 4 past the button.
  return target_rect().adjusted(-12, -12, 12, 12).united(bubble_rect().adjusted(-4, -4, 4, 4));
}

bool GalleryOverlay::eventFilter(QObject *object, QEvent *event) {
  if (object == parentWidget() && event->type() == QEvent::Resize)
    setGeometry(parentWidget()->rect());
  return QWidget::eventFilter(object, event);
}

bool GalleryOverlay::has_visible_target() const {
  // The QPointer turns null when the button is destroyed, so a target that is gone counts as not
  // visible.
  return target_ != nullptr && target_->isVisible();
}

QRect GalleryOverlay::target_rect() const {
  // Needs a live target_, so callers check has_visible_target first. With a parent the result is
  // also in the overlay's own coordinates, as the overlay covers the parent's rect from its
  // origin.
  const QPoint position = parentWidget() != nullptr ? target_->mapTo(parentWidget(), QPoint(0, 0))
                                                    : target_->mapToGlobal(QPoint(0, 0));
  return {position, target_->size()};
}

QRect GalleryOverlay::bubble_rect() const {
  const QFontMetrics title(overlay_font(13, true));
  const QFontMetrics hint(overlay_font(9, false));
  const int w =
      std::max(title.horizontalAdvance(title_text()), hint.horizontalAdvance(hint_text())) + 56;
  const int h = title.height() + hint.height() + 42;
  const QRect b = has_visible_target() ? target_rect() : QRect();
  int x = b.center().x() - w / 2;
  // Centred on the button but kept 12 pixels inside the window; if both margins cannot hold, the
  // left one wins. In a width of 800, a bubble 300 wide over a centre of 780 moves from 630 to
  // 488.
  x = std::max(std::min(x, width() - w - 12), 12);
  // The bubble is the text height plus 42 tall and starts that height plus 64 above the button.
  // This leaves 22 pixels for the pointer, unless the limit of 12 pushes the bubble down.
  const int y = std::max(b.top() - (title.height() + hint.height() + 64), 12);
  return {x, y, w, h};
}

void GalleryOverlay::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double f = fade_;
  const QColor dim(0, 0, 0, static_cast<int>(f * 100));
  if (!has_visible_target()) {
    painter.fillRect(rect(), dim);
    return;
  }
  const QRect b = target_rect();
  const QRectF hole = QRectF(b).adjusted(-4, -4, 4, 4);
  QPainterPath hole_path;
  hole_path.addRoundedRect(hole, 6, 6);
  QPainterPath whole;
  whole.addRect(rect());
  painter.setPen(Qt::NoPen);
  // Cutting the hole out of the veil leaves those pixels unpainted, so the button shows through
  // undimmed.
  painter.fillPath(whole.subtracted(hole_path), dim);

  if (f > 0.3) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(70, 150, 255, static_cast<int>(f * 120)), 2));
    painter.drawRoundedRect(hole, 6, 6);
    const double length = hole_path.length();
    // Maps the angle to a distance along the outline: half a turn is half the length.
    const double offset = std::fmod(phase_ * length / full_turn, length);
    painter.setPen(dash_pen(QColor(120, 190, 255, static_cast<int>(f * 220)), 3, length, offset));
    painter.drawPath(hole_path);
    painter.setPen(dash_pen(QColor(70, 150, 255, static_cast<int>(f * 60)), 8, length, offset));
    painter.drawPath(hole_path);
  }

  const QFont title_font = overlay_font(13, true);
  const QFont hint_font = overlay_font(9, false);
  const QFontMetrics title(title_font);
  const QFontMetrics hint(hint_font);
  const QRect r = bubble_rect();
  const QPointF tip(b.center().x(), b.top() - 10);
  // The pointer's base stays 14 pixels off the sides, clear of the rounded corners. The tip still
  // aims at the button's centre, so the pointer leans when the bubble was shifted.
  const int c = std::max(std::min(b.center().x(), r.right() - 14), r.left() + 14);
  QPainterPath bubble;
  bubble.addRoundedRect(r, 14, 14);
  QPolygonF pointer;
  pointer << QPointF(c - 9, r.bottom()) << tip << QPointF(c + 9, r.bottom());
  QPainterPath pointer_path;
  pointer_path.addPolygon(pointer);
  // Joined into one path, so the outline drawn later does not cross between bubble and pointer.
  bubble = bubble.united(pointer_path);

  // Maps the sine from -1..1 to 0..0.3, so the colours move at most 30% toward the lighter pair,
  // in one pulse per lap of the dash.
  const double s = (std::sin(phase_) * 0.5 + 0.5) * 0.3;
  QColor top = blend_colors(QColor(30, 60, 120), QColor(40, 80, 160), s);
  QColor bottom = blend_colors(QColor(20, 40, 90), QColor(30, 55, 120), s);
  top.setAlpha(static_cast<int>(f * 230));
  bottom.setAlpha(static_cast<int>(f * 230));
  QLinearGradient gradient(r.topLeft(), r.bottomLeft());
  gradient.setColorAt(0, top);
  gradient.setColorAt(1, bottom);
  painter.setBrush(gradient);
  painter.setPen(QPen(QColor(100, 170, 255, static_cast<int>(f * 160)), 1.5));
  painter.drawPath(bubble);

  // drawText with a point takes the baseline, not the top, hence the added ascent.
  const int baseline = r.top() + 18 + title.ascent();
  painter.setFont(title_font);
  painter.setPen(QColor(255, 255, 255, static_cast<int>(f * 240)));
  painter.drawText(QPoint(r.left() + 28, baseline), title_text());
  painter.setFont(hint_font);
  painter.setPen(QColor(180, 210, 255, static_cast<int>(f * 160)));
  painter.drawText(QPoint(r.left() + 28, baseline + title.descent() + hint.ascent() + 6),
                   hint_text());
}

void GalleryOverlay::mousePressEvent(QMouseEvent *event) {
  // Worked out before hide, since the button's place and the overlay's mapping are needed as they
  // were at the click.
  const bool on_target =
      has_visible_target() &&
      target_rect().contains(
          mapTo(parentWidget() != nullptr ? parentWidget() : this, event->position().toPoint()));
  mark_gallery_overlay_shown();
  timer_->stop();
  hide();
  // Deletion waits for the event loop, so target_ can still be read below. The overlay is hidden
  // and the dismissal stored before the button's handlers run.
  deleteLater();
  if (on_target) target_->click();
}
