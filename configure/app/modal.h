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

// Counts as a running modal loop for as long as it is held, for a task that
// spans several loops and the moments between them: the copy on OK waits for
// the text, may ask about a checksum, then writes the clipboard and the
// last-run command, and nothing that waits for modal loops may come between.
// Movable; a default-made or released hold holds nothing.
class Hold {
public:
  Hold() = default;
  static Hold start();
  ~Hold();
  Hold(Hold &&other) noexcept;
  Hold &operator=(Hold &&other) noexcept;
  Hold(const Hold &) = delete;
  Hold &operator=(const Hold &) = delete;

  // Ends the hold now (nothing when it holds nothing).
  void release();
  bool is_held() const { return held_; }

private:
  bool held_ = false;
};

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
