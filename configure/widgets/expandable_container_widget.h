// A container whose height follows the size hint of its content, animated
// over a quarter of a second; the editor sections derive from it.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

class ExpandableContainerWidget : public QWidget {
  Q_OBJECT

public:
  static constexpr int animation_ms = 250;

  explicit ExpandableContainerWidget(QWidget *parent = nullptr);

  QWidget *content() const { return content_; }
  // Takes the content's size-hint height at once, without animation.
  void set_content(QWidget *content);
  void snap_to_content();

  int current_height() const { return current_height_; }
  bool is_animating() const { return timer_.isActive(); }
  // The height an animation from start to target shows after elapsed ms
  // (ease in and out; the target from animation_ms on).
  static int animated_height(int start, int target, qint64 elapsed_ms);

  QSize sizeHint() const override;

public Q_SLOTS:
  void animate_to_new_height();
  void tick();

protected:
  void resizeEvent(QResizeEvent *event) override;
  // One animation step as if elapsed ms had passed since its start.
  void step_animation(qint64 elapsed_ms);

private:
  int content_height() const;

  int current_height_ = 0;
  QWidget *content_ = nullptr;
  QTimer timer_;
  int start_height_ = 0;
  int target_height_ = 0;
  // Monotonic: a change of the wall clock never stalls or skips an animation.
  QElapsedTimer started_;
};
