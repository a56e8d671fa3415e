// Small helpers shared by the extension's dialogs.
#pragma once

#include <mutex>
#include <string>

#include <windows.h>

#include "Libs/DialogSettingsLib/gdi_object.h"

// The string-table entry `id` of `instance`, empty when it does not exist.
std::u16string load_string_resource(HINSTANCE instance, UINT id);

// Text of a dialog control.
void set_item_text(HWND dialog, int id, const std::u16string &text);

// The window procedure of a dialog object: WM_INITDIALOG's parameter is the
// object, kept in the window's user data; every later message goes to its
// `handle`. No exception may unwind into the system's dialog code, so one
// that escapes answers the message as not handled.
template <typename Dialog>
INT_PTR CALLBACK dialog_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  try {
    if (message == WM_INITDIALOG) SetWindowLongPtrW(window, GWLP_USERDATA, lparam);
    auto *self = reinterpret_cast<Dialog *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return FALSE;
    return self->handle(window, message, wparam, lparam);
  } catch (...) {
    return FALSE;
  }
}

// A window that other threads post to, for as long as it lives: the window's
// own thread detaches it in WM_DESTROY, and a post never reads the handle
// while that happens, so nothing reaches a window that is gone (or another
// window that got its handle).
class PostTarget {
public:
  void attach(HWND window);
  void detach();
  // False when no window is attached or the post failed.
  bool post(UINT message, WPARAM wparam = 0, LPARAM lparam = 0);

private:
  std::mutex mutex_; // held across each post, which never waits for the window
  HWND window_ = nullptr;
};
