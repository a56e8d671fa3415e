// The clipboard guard over the process's clipboard backend.
#include "core/clipboard.h"

#include "core/platform/clipboard.h"

Clipboard::~Clipboard() {
  close();
}

bool Clipboard::open() {
  if (!opened_) opened_ = platform::clipboard_backend().open();
  return opened_;
}

void Clipboard::close() {
  if (!opened_) return;
  platform::clipboard_backend().close();
  opened_ = false;
}

bool Clipboard::has_text() const {
  return platform::clipboard_backend().has_text();
}

std::u16string Clipboard::get_text() const {
  if (!opened_) return {};
  return platform::clipboard_backend().get_text().value_or(std::u16string());
}

bool Clipboard::set_text(const std::u16string &text) {
  if (!opened_) return false;
  // The clipboard holds NUL-terminated text: a text with a NUL would arrive
  // cut short, without a word. It is refused whole, the clipboard untouched.
  if (text.find(u'\0') != std::u16string::npos) return false;
  return platform::clipboard_backend().set_text(text);
}
