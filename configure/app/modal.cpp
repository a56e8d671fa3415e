#include "configure/app/modal.h"

#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <utility>
#include <vector>

namespace modal {

namespace {
DialogRunner dialog_runner;
MenuRunner menu_runner;
int depth = 0;
std::vector<std::pair<QPointer<QObject>, std::function<void()>>> waiting;

// Counts the loops open; the calls waiting for the last to end are queued
// when it does.
class OpenLoop {
public:
  OpenLoop() { ++depth; }
  ~OpenLoop() {
    if (--depth > 0) return;
    auto calls = std::exchange(waiting, {});
    for (auto &[context, call] : calls)
      if (context) QTimer::singleShot(0, context.data(), std::move(call));
  }
  OpenLoop(const OpenLoop &) = delete;
  OpenLoop &operator=(const OpenLoop &) = delete;
};

} // namespace

int exec(QDialog &dialog) {
  const OpenLoop open;
  return dialog_runner ? dialog_runner(dialog) : dialog.exec();
}

QAction *exec(QMenu &menu, const QPoint &position) {
  const OpenLoop open;
  return menu_runner ? menu_runner(menu, position) : menu.exec(position);
}

bool is_running() {
  return depth > 0;
}

void after_modal_loops(QObject *context, std::function<void()> call) {
  if (depth == 0) {
    QTimer::singleShot(0, context, std::move(call));
    return;
  }
  waiting.emplace_back(context, std::move(call));
}

void set_dialog_runner(DialogRunner runner) {
  dialog_runner = std::move(runner);
}

void set_menu_runner(MenuRunner runner) {
  menu_runner = std::move(runner);
}

} // namespace modal
