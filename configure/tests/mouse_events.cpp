/*
 * Builds mouse events by hand and delivers them with sendEvent(), which returns once they are
 * handled, so a test can check the outcome at once.
 */
#include "configure/tests/mouse_events.h"

#include "configure/parts/item_parts_widget.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QWidget>

namespace mouse_events {

bool send(QWidget &widget, QEvent::Type type, QPoint at, Qt::MouseButton button) {
  // Qt reports the buttons held after the event, so a release no longer counts the button that was
  // let go.
  const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
  QMouseEvent event(type, QPointF(at), widget.mapToGlobal(QPointF(at)), button, buttons,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &event);
  return event.isAccepted();
}

void enter(QWidget &widget) {
  QEnterEvent event(QPointF(1, 1), QPointF(1, 1), widget.mapToGlobal(QPointF(1, 1)));
  QCoreApplication::sendEvent(&widget, &event);
}

void drag(ItemPartsWidget &row, QPoint from, QPoint to, Qt::MouseButton button) {
  send(row, QEvent::MouseButtonPress, from, button);
  // For a drag from (0,0) to (40,10) this move goes to (20,5).
  send(row, QEvent::MouseMove, (from + to) / 2, button);
  send(row, QEvent::MouseMove, to, button);
  send(row, QEvent::MouseButtonRelease, to, button);
  row.finish_animations();
}

} // namespace mouse_events
