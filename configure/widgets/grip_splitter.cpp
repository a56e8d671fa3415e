/*
 * Gives a splitter a constant handle width and supplies GripSplitterHandle objects whenever
 * QSplitter asks createHandle for a handle.
 */
#include "configure/widgets/grip_splitter.h"

#include "configure/widgets/grip_splitter_handle.h"

GripSplitter::GripSplitter(Qt::Orientation orientation, QWidget *parent)
    : QSplitter(orientation, parent) {
  setHandleWidth(handle_width);
}

void GripSplitter::reapply_handle_width() {
  setHandleWidth(handle_width);
}

QSplitterHandle *GripSplitter::createHandle() {
  return new GripSplitterHandle(orientation(), this);
}
