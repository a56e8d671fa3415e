/*
 * Counts the modal loops in progress and holds calls back until the last one has ended. exec and
 * open each take a Hold, which raises depth, and its release lowers it again; at zero the waiting
 * calls are queued on the event loop. A runner, when set, replaces the blocking exec of dialogs or
 * menus, but not open. The shared state has no lock, so all of this belongs on one thread.
 */
#include "configure/app/modal.h"

#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <utility>
#include <vector>

namespace modal {

namespace {
DialogRunner dialog_runner;
MenuRunner menu_runner;
int depth = 0;
std::vector<std::pair<QPointer<QObject>, std::function<void()>>> waiting;

// The calls waiting for the last loop to end are queued when it does.
void leave_loop() {
  // A menu over a dialog makes depth 2: closing the menu gives 1 and queues nothing, closing the
  // dialog gives 0.
  if (--depth > 0) return;
  // Emptied before queuing; calls whose context has been destroyed meanwhile are dropped.
  auto calls = std::exchange(waiting, {});
  for (auto &[context, call] : calls)
    if (context) QTimer::singleShot(0, context.data(), std::move(call));
}

} // namespace

Hold Hold::start() {
  Hold hold;
  ++depth;
  hold.held_ = true;
  return hold;
}

Hold::~Hold() {
  release();
}

Hold::Hold(Hold &&other) noexcept : held_(std::exchange(other.held_, false)) {}

Hold &Hold::operator=(Hold &&other) noexcept {
  if (this != &other) {
    release();
    held_ = std::exchange(other.held_, false);
  }
  return *this;
}

void Hold::release() {
  // Clearing held_ first makes a second release harmless, so depth falls once per Hold.
  if (std::exchange(held_, false)) leave_loop();
}

int exec(QDialog &dialog) {
  const Hold loop = Hold::start();
  return dialog_runner ? dialog_runner(dialog) : dialog.exec();
}

void open(QDialog &dialog) {
  // Finished and then destroyed, or destroyed while still open: it ends once.
  auto loop = std::make_shared<Hold>(Hold::start());
  const auto end = [loop] { loop->release(); };
  QObject::connect(&dialog, &QDialog::finished, end);
  QObject::connect(&dialog, &QObject::destroyed, end);
  dialog.open();
}

QAction *exec(QMenu &menu, const QPoint &position) {
  const Hold loop = Hold::start();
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
