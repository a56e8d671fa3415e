/*
 * Drives a container's height through its size hint: under the Fixed vertical policy the hint is
 * the height, and updateGeometry makes the parent layout ask for it again. The height either snaps
 * to the content's hint or moves there in timer steps computed from elapsed time, so late ticks do
 * not lengthen the animation.
 */
#include "configure/widgets/expandable_container_widget.h"

#include <QResizeEvent>

#include <algorithm>

ExpandableContainerWidget::ExpandableContainerWidget(QWidget *parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  timer_.setInterval(10);
  connect(&timer_, &QTimer::timeout, this, &ExpandableContainerWidget::tick);
}

// Only the pointer is kept: the content is not reparented here.
void ExpandableContainerWidget::set_content(QWidget *content) {
  content_ = content;
  snap_to_content();
}

void ExpandableContainerWidget::snap_to_content() {
  if (content_ == nullptr) return;
  // A tick still to come would overwrite the snapped height with one from the old animation.
  timer_.stop();
  current_height_ = content_height();
  content_->resize(width(), current_height_);
  updateGeometry();
}

int ExpandableContainerWidget::animated_height(int start, int target, qint64 elapsed_ms) {
  if (elapsed_ms >= animation_ms) return target;
  if (elapsed_ms <= 0) return start;
  const double x = static_cast<double>(elapsed_ms) / animation_ms;
  // Slow at both ends and halfway at half time: from 100 to 200, 50 ms give x = 0.2, eased about
  // 0.059 and height 106, while 125 ms give 150.
  const double eased = x * x / (2 * (x * x - x) + 1);
  return static_cast<int>(eased * (target - start) + start + 0.5);
}

QSize ExpandableContainerWidget::sizeHint() const {
  return {0, current_height_};
}

void ExpandableContainerWidget::animate_to_new_height() {
  if (content_ == nullptr) return;
  const int target = content_height();
  if (target == current_height_) return;
  target_height_ = target;
  // The container clips the content while it grows or shrinks towards it.
  content_->resize(content_->width(), target);
  // Starting from the height shown now lets a new target arrive in mid-animation without a jump;
  // the clock restarts with it.
  start_height_ = current_height_;
  started_.start();
  timer_.start();
}

void ExpandableContainerWidget::tick() {
  step_animation(started_.isValid() ? started_.elapsed() : animation_ms);
}

void ExpandableContainerWidget::step_animation(qint64 elapsed_ms) {
  current_height_ = animated_height(start_height_, target_height_, elapsed_ms);
  // At this same limit animated_height returns the exact target, so the last step leaves no
  // rounding error.
  if (elapsed_ms >= animation_ms) timer_.stop();
  updateGeometry();
}

void ExpandableContainerWidget::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  // The height comes from the content's hint, not from the event, so a half-open container does
  // not squeeze its content.
  if (content_ != nullptr) content_->resize(event->size().width(), content_height());
}

int ExpandableContainerWidget::content_height() const {
  // A content without a valid size hint (-1) takes no room.
  return std::max(0, content_->sizeHint().height());
}
