/*
 * Holds its pages in a list, for lookup by index, and in a vertical box layout, which leaves
 * hidden widgets out of its size. Switching pages through setCurrentIndex is therefore just a hide
 * and a show.
 */
#include "configure/widgets/variable_size_stacked_widget.h"

#include <QVBoxLayout>

VariableSizeStackedWidget::VariableSizeStackedWidget(QWidget *parent)
    : QWidget(parent), layout_(new QVBoxLayout(this)) {}

int VariableSizeStackedWidget::addWidget(QWidget *page) {
  pages_.append(page);
  layout_->addWidget(page);
  const int index = static_cast<int>(pages_.size()) - 1;
  if (current_ < 0)
    current_ = index;
  else
    page->hide();
  return index;
}

QWidget *VariableSizeStackedWidget::currentWidget() const {
  return widget(current_);
}

QWidget *VariableSizeStackedWidget::widget(int index) const {
  // The initial index of -1 also ends here, so an empty stack has a null current widget.
  return index >= 0 && index < pages_.size() ? pages_[index] : nullptr;
}

int VariableSizeStackedWidget::indexOf(QWidget *page) const {
  return static_cast<int>(pages_.indexOf(page));
}

void VariableSizeStackedWidget::setCurrentIndex(int index) {
  if (index < 0 || index >= pages_.size() || index == current_) return;
  // Hiding the old page first keeps the layout from counting two pages at once.
  if (QWidget *current = currentWidget()) current->hide();
  current_ = index;
  pages_[index]->show();
}

void VariableSizeStackedWidget::setCurrentWidget(QWidget *page) {
  const int index = indexOf(page);
  // A page that was never added has index -1 and changes nothing.
  if (index >= 0) setCurrentIndex(index);
}
