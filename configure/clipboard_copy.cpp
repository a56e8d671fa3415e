/*
 * Puts text on the clipboard through the core's Clipboard guard and shows a modal warning if
 * opening or writing fails, returning whether the copy succeeded.
 */
#include "configure/clipboard_copy.h"

#include "configure/modal.h"
#include "core/clipboard.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QWidget>

bool copy_text_to_clipboard(QWidget *window, const std::u16string &text) {
  Clipboard clipboard;
  QString failure;
  if (!clipboard.open())
    failure = QMessageBox::tr("Failed to open Windows clipboard");
  else if (!clipboard.set_text(text))
    failure = QMessageBox::tr("Failed to copy text to Windows clipboard");
  // An empty message means success, so each failing branch above must set some text.
  if (failure.isEmpty()) return true;
  // A window hidden for the checksum comparison comes back to show the failure.
  if (window != nullptr) window->show();
  QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(), failure,
                  QMessageBox::Ok, window);
  modal::exec(box);
  return false;
}
