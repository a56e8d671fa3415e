// The handle of a GripSplitter: three dots on the header colour, in the hover
// colours while the mouse is over it.
#pragma once

#include <QSplitterHandle>

class GripSplitterHandle : public QSplitterHandle {
  Q_OBJECT

public:
  GripSplitterHandle(Qt::Orientation orientation, QSplitter *parent);

  bool is_hovered() const { return hovered_; }
  // The colour of the grip dots in the current state and mode.
  QColor dot_color() const;

protected:
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void changeEvent(QEvent *event) override;

private:
  bool hovered_ = false;
};
