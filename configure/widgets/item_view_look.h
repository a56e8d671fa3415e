// How the window's item views mark their selection.
#pragma once

#include <QStyle>
#include <QStyleOptionViewItem>

// The option of an item the way the view draws it when it has the keyboard
// focus in the active window. Without that state Qt draws the selection in
// the palette's inactive colours, which the Windows platform makes the window's
// pale grey (and a Windows theme draws its own grey): the current row would
// be hard to find after a request from File Explorer, which leaves the focus
// where it was, at start, or while a dialog is open.
inline void draw_selection_as_focused(QStyleOptionViewItem &option) {
  option.state |= QStyle::State_Active;
}
