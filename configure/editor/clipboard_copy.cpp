/*
 * Copies a text to the clipboard and reports failures in a modal warning box. Both kinds of
 * failure, a clipboard error and a text that could not be made, go through the same box.
 */
#include "configure/editor/clipboard_copy.h"

#include "configure/app/modal.h"
#include "core/clipboard.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QWidget>

namespace {

void warn(QWidget *window, const QString &text) {
  QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(), text, QMessageBox::Ok,
                  window);
  modal::exec(box);
}

} // namespace

bool copy_text_to_clipboard(QWidget *window, const std::u16string &text) {
  Clipboard clipboard;
  QString failure;
  if (!clipboard.open())
    failure = QMessageBox::tr("Failed to open Windows clipboard");
  else if (!clipboard.set_text(text))
    failure = QMessageBox::tr("Failed to copy text to Windows clipboard");
  // An empty failure text stands for success, so both steps above must set one when they fail.
  if (failure.isEmpty()) return true;
  // A window hidden for the checksum comparison comes back to show the failure.
  if (window != nullptr) window->show();
  warn(window, failure);
  return false;
}

// Shared by the preview and the warning box, so both word the error alike.
QString text_not_generated(const QString &error) {
  return QCoreApplication::translate("PelorinController", "The text could not be generated: %1")
      .arg(error);
}

void warn_text_not_generated(QWidget *window, const QString &error) {
  warn(window, text_not_generated(error));
}
