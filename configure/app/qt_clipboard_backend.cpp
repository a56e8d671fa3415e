/*
 * Reaches the desktop clipboard through one helper that gives null unless a QGuiApplication is
 * running; opening, reading and writing then report failure or no text instead of touching
 * QClipboard.
 */
#include "configure/app/qt_clipboard_backend.h"

#include "configure/app/qt_text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

QClipboard *clipboard() {
  return qobject_cast<QGuiApplication *>(QCoreApplication::instance())
             ? QGuiApplication::clipboard()
             : nullptr;
}

} // namespace

bool QtClipboardBackend::open() {
  return clipboard() != nullptr;
}

// open() only checks that a clipboard can be reached and acquires nothing, so there is nothing to
// release.
void QtClipboardBackend::close() {}

bool QtClipboardBackend::has_text() {
  QClipboard *board = clipboard();
  if (board == nullptr) return false;
  const QMimeData *data = board->mimeData();
  return data != nullptr && data->hasText();
}

std::optional<std::u16string> QtClipboardBackend::get_text() {
  if (!has_text()) return std::nullopt;
  std::u16string text = to_u16string(clipboard()->text());
  // Text ends at its first NUL: "ab", NUL, "cd" gives "ab". Without one, find returns npos and
  // substr keeps everything.
  return text.substr(0, text.find(u'\0'));
}

bool QtClipboardBackend::set_text(const std::u16string &text) {
  QClipboard *board = clipboard();
  if (board == nullptr) return false;
  if (text.empty())
    board->clear();
  else
    board->setText(to_qstring(text));
  return true;
}

ScopedQtClipboard::ScopedQtClipboard() {
  platform::set_clipboard_backend(&backend_);
}

ScopedQtClipboard::~ScopedQtClipboard() {
  platform::set_clipboard_backend(nullptr);
}
