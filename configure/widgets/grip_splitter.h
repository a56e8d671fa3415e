// A splitter with handles of a fixed width that show three grip dots and
// light up under the mouse.
#pragma once

#include <QSplitter>

class GripSplitter : public QSplitter {
public:
  static constexpr int handle_width = 7;

  GripSplitter(Qt::Orientation orientation, QWidget *parent);

  // A restored splitter state brings its own handle width: set ours again.
  void reapply_handle_width();

protected:
  QSplitterHandle *createHandle() override;
};
