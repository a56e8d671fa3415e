// A one-time hint over the whole window: everything but the "Browse
// Gallery..." button dims, a glow runs round the button and a bubble points
// at it. Any click dismisses it for good; a click on the button presses it.
#pragma once

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QWidget>

class QAbstractButton;
class QTimer;

// Whether the hint is still to be shown (it never was dismissed).
bool gallery_overlay_pending();
void mark_gallery_overlay_shown();
// Each channel moved from a toward b by t, truncated.
QColor blend_colors(const QColor &a, const QColor &b, double t);

class GalleryOverlay : public QWidget {
  Q_OBJECT

public:
  GalleryOverlay(QWidget *parent, QAbstractButton *target);

  double fade() const { return fade_; }
  // Whether the animation still runs; it ends by itself once it settled.
  bool is_animating() const;
  // The bubble's rectangle for the current size and target.
  QRect bubble_rect() const;

public Q_SLOTS:
  void on_animation_tick();

protected:
  bool eventFilter(QObject *object, QEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  bool has_visible_target() const;
  QRect target_rect() const;
  // What changes from tick to tick once the fade-in is over.
  QRect moving_rect() const;

  QPointer<QAbstractButton> target_;
  QTimer *timer_;
  double fade_ = 0;
  double phase_ = 0;
  int ticks_ = 0;
};
