/*
 * Sends dialogs and menus through replaceable runners: while a runner is set it is called in place
 * of Qt's exec(), and setting an empty one brings Qt's own back.
 */
#include "configure/modal.h"

#include <QDialog>
#include <QMenu>

namespace modal {

namespace {
DialogRunner dialog_runner;
MenuRunner menu_runner;
} // namespace

int exec(QDialog &dialog) {
  return dialog_runner ? dialog_runner(dialog) : dialog.exec();
}

QAction *exec(QMenu &menu, const QPoint &position) {
  return menu_runner ? menu_runner(menu, position) : menu.exec(position);
}

void set_dialog_runner(DialogRunner runner) {
  dialog_runner = std::move(runner);
}

void set_menu_runner(MenuRunner runner) {
  menu_runner = std::move(runner);
}

} // namespace modal
