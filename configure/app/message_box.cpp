/*
 * Builds a message box on the stack and runs it through modal::exec, so it counts as a modal loop
 * while it is open.
 */
#include "configure/app/message_box.h"

#include "configure/app/modal.h"

QMessageBox::StandardButton show_message_box(QWidget *parent, QMessageBox::Icon icon,
                                             const QString &title, const QString &text,
                                             QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton default_button) {
  QMessageBox box(icon, title, text, buttons, parent);
  // With NoButton the choice of default is left to Qt.
  if (default_button != QMessageBox::NoButton) box.setDefaultButton(default_button);
  return static_cast<QMessageBox::StandardButton>(modal::exec(box));
}
