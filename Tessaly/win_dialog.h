// The small dialog layer of the multi-rename library over plain Win32 and
// common controls v6: the module's resource handle, the activation context of
// the library's manifest, a dialog base with its own modal loop and a hook
// that sees each message before it is dispatched, and a few control helpers.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <string>

namespace tessaly::ui {

// The library's own module: every dialog, string, menu and picture comes from it.
HINSTANCE module_instance();
void set_module_instance(HINSTANCE instance);

// A string of the library's table: the resource, or the portable table's text.
std::u16string load_string(UINT id);

// Enters the activation context of the library's manifest (common controls v6)
// for its own life, so the dialogs get the v6 controls inside any host.
class ActivationScope {
public:
  ActivationScope();
  ~ActivationScope();
  ActivationScope(const ActivationScope &) = delete;
  ActivationScope &operator=(const ActivationScope &) = delete;

private:
  HANDLE context_ = INVALID_HANDLE_VALUE;
  ULONG_PTR cookie_ = 0;
  bool active_ = false;
};

// A modal dialog from a template of the library, run by its own message loop.
class Dialog {
public:
  Dialog(UINT template_id, HWND parent) : template_id_(template_id), parent_(parent) {}
  virtual ~Dialog();
  Dialog(const Dialog &) = delete;
  Dialog &operator=(const Dialog &) = delete;

  // Shows the dialog and returns the result given to `end` (IDCANCEL when the
  // dialog could not be created or the loop was ended by WM_QUIT).
  INT_PTR run_modal();
  void end(INT_PTR result);

  HWND window() const { return window_; }
  HWND item(int id) const { return GetDlgItem(window_, id); }
  bool checked(int id) const;
  void set_checked(int id, bool on);
  void enable(int id, bool on);
  std::u16string item_text(int id) const;
  void set_item_text(int id, const std::u16string &text);
  // Moves the focus to OK when the control that holds it has become disabled.
  void keep_focus_enabled();

protected:
  // WM_INITDIALOG; false when the dialog set the focus itself.
  virtual bool on_init() { return true; }
  virtual void on_ok() { end(IDOK); }
  virtual void on_cancel() { end(IDCANCEL); }
  virtual bool on_command(int /*id*/, int /*code*/, HWND /*control*/) { return false; }
  virtual bool on_notify(NMHDR & /*header*/, LRESULT & /*result*/) { return false; }
  // Any other message; true when handled, with its result.
  virtual bool on_message(UINT /*message*/, WPARAM, LPARAM, LRESULT & /*result*/) { return false; }
  // Sees each message of the loop before the dialog's own keyboard handling.
  virtual void pre_translate(const MSG & /*message*/) {}
  // Just before the window is destroyed.
  virtual void on_destroy() {}

private:
  static INT_PTR CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  INT_PTR handle(UINT message, WPARAM wparam, LPARAM lparam);

  UINT template_id_;
  HWND parent_;
  HWND window_ = nullptr;
  bool ended_ = false;
  INT_PTR result_ = IDCANCEL;
};

// The text of any window.
std::u16string window_text(HWND window);

// Formats a string of the table with its "%1!d!" inserts.
std::u16string format_message(const std::u16string &pattern, const DWORD_PTR *arguments);

} // namespace tessaly::ui
