// Mouse events sent straight to a widget, as a user's hand would cause them.
#pragma once

#include <QEvent>
#include <QPoint>

class ItemPartsWidget;
class QWidget;

namespace mouse_events {

// A press, move or release at that point of the widget, with the button held
// (a release holds none); whether the widget accepted it.
bool send(QWidget &widget, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton);
// The pointer coming over the widget.
void enter(QWidget &widget);
// A drag on the parts row: the press, a move half-way, a move to the end and
// the release; then the row's animations are ended.
void drag(ItemPartsWidget &row, QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton);

} // namespace mouse_events
