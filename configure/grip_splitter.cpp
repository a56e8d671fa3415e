/*
 * Sets the splitter's handle width at construction and again on request.
 */
#include "configure/grip_splitter.h"

GripSplitter::GripSplitter(Qt::Orientation orientation, QWidget *parent)
    : QSplitter(orientation, parent) {
  setHandleWidth(handle_width);
}

void GripSplitter::reapply_handle_width() {
  setHandleWidth(handle_width);
}
