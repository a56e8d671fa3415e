// Every modal loop of the window (dialogs, message boxes, pop-up menus) runs
// through here, so that tests can answer them without a user.
#pragma once

#include <QPoint>

#include <functional>

class QAction;
class QDialog;
class QMenu;
class QObject;

namespace modal {

// Runs the dialog's exec() and returns its result.
int exec(QDialog &dialog);
// Shows the dialog with open() (modal to its window, without a loop of its
// own); until it has finished (or is destroyed) it counts as a running modal
// loop, so that what waits for modal loops waits for it as well.
void open(QDialog &dialog);
// Runs the menu at the global position; the chosen action, or null.
QAction *exec(QMenu &menu, const QPoint &position);

// Whether a modal loop (or a test's answer in its place) runs now.
bool is_running();
// Calls `call` once no modal loop runs any more, from the event loop: never
// before the code that ran the loop has acted on its answer. Nothing happens
// when the context has gone by then.
void after_modal_loops(QObject *context, std::function<void()> call);

using DialogRunner = std::function<int(QDialog &)>;
using MenuRunner = std::function<QAction *(QMenu &, const QPoint &)>;
// An empty runner restores the real modal loop.
void set_dialog_runner(DialogRunner runner);
void set_menu_runner(MenuRunner runner);

} // namespace modal
