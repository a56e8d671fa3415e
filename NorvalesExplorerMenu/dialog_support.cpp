// Small helpers shared by the extension's dialogs.
#include "NorvalesExplorerMenu/dialog_support.h"

#include "core/platform/win32_text.h"
#include "core/text_conversion.h"

// Loads strings, sets control texts and lets other threads post to a dialog's window. PostTarget
// guards its handle with one mutex, so detach waits for a post in progress and later posts return
// false.
std::u16string load_string_resource(HINSTANCE instance, UINT id) {
  wchar_t buffer[1024] = {};
  // The buffer also holds the terminating null, so a longer string is cut to 1023 characters.
  const int length = LoadStringW(instance, id, buffer, 1024);
  if (length <= 0) return {};
  return std::u16string(reinterpret_cast<const char16_t *>(buffer),
                        static_cast<std::size_t>(length));
}

void set_item_text(HWND dialog, int id, const std::u16string &text) {
  SetDlgItemTextW(dialog, id, platform::as_wide(text));
}

void PostTarget::attach(HWND window) {
  std::lock_guard lock(mutex_);
  window_ = window;
}

void PostTarget::detach() {
  std::lock_guard lock(mutex_);
  window_ = nullptr;
}

bool PostTarget::post(UINT message, WPARAM wparam, LPARAM lparam) {
  std::lock_guard lock(mutex_);
  return window_ != nullptr && PostMessageW(window_, message, wparam, lparam) != FALSE;
}
