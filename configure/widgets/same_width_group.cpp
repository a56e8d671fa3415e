/*
 * Collects widgets in two lists, then fixes the width of all sized ones to the largest size hint
 * among the measured ones.
 */
#include "configure/widgets/same_width_group.h"

#include <QWidget>

#include <algorithm>

void SameWidthGroup::add(QWidget *widget, bool measure) {
  if (measure) measured_.push_back(widget);
  sized_.push_back(widget);
}

void SameWidthGroup::apply() {
  int width = 0;
  for (QWidget *widget : measured_) {
    // Polishing applies the style first, which can change the font and so the hint.
    widget->ensurePolished();
    width = std::max(width, widget->sizeHint().width());
  }
  for (QWidget *widget : sized_)
    widget->setFixedWidth(width);
}
