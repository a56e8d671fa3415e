// A stack of pages as tall as its current page: hidden pages take no room in
// its layout, so the editor grows and shrinks with the page it shows.
#pragma once

#include <QList>
#include <QWidget>

class QVBoxLayout;

class VariableSizeStackedWidget : public QWidget {
  Q_OBJECT

public:
  explicit VariableSizeStackedWidget(QWidget *parent = nullptr);

  // The first page becomes current and stays visible; later pages start hidden.
  int addWidget(QWidget *page);

  int currentIndex() const { return current_; }
  QWidget *currentWidget() const;
  int indexOf(QWidget *page) const;
  int count() const { return static_cast<int>(pages_.size()); }
  QWidget *widget(int index) const;

public Q_SLOTS:
  void setCurrentIndex(int index);
  void setCurrentWidget(QWidget *page);

private:
  QList<QWidget *> pages_;
  int current_ = -1;
  QVBoxLayout *layout_;
};
