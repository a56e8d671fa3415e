// The small dialog layer of the multi-rename library.
#include "Tessaly/win_dialog.h"

#include "Tessaly/resource.h"
#include "core/platform/win32_text.h"
#include "multirename/library_strings.h"

namespace tessaly::ui {

namespace {
// Takes dialogs and strings from one stored module handle and runs each modal dialog on its own
// message loop. run_modal passes the object to the new window, where procedure stores it and sends
// later messages through handle to the virtual hooks. The hooks finish a dialog with end, which
// sets the result and the flag that the loop tests. The module handle has to be set first, since
// strings, activation contexts and dialogs all read it.
HINSTANCE g_instance = nullptr;
}

HINSTANCE module_instance() {
  return g_instance;
}
void set_module_instance(HINSTANCE instance) {
  g_instance = instance;
}

std::u16string load_string(UINT id) {
  const wchar_t *text = nullptr;
  // Length 0 asks for a read-only pointer into the resource itself.
  const int length = LoadStringW(g_instance, id, reinterpret_cast<LPWSTR>(&text), 0);
  // Resource strings need not end in a NUL, so the length bounds the copy. A missing or empty
  // string gives 0 and falls through to library_string.
  if (length > 0 && text != nullptr)
    return std::u16string(reinterpret_cast<const char16_t *>(text), std::size_t(length));
  return library_string(int(id));
}

ActivationScope::ActivationScope() {
  ACTCTXW context{};
  context.cbSize = sizeof(context);
  context.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
  context.hModule = g_instance;
  context.lpResourceName = MAKEINTRESOURCEW(IDR_TESSALY_MANIFEST);
  context_ = CreateActCtxW(&context);
  // Activation belongs to the calling thread, so the scope has to end on the thread that began it,
  // nested scopes in reverse order.
  if (context_ != INVALID_HANDLE_VALUE) active_ = ActivateActCtx(context_, &cookie_) != FALSE;
}

ActivationScope::~ActivationScope() {
  if (active_) DeactivateActCtx(0, cookie_);
  if (context_ != INVALID_HANDLE_VALUE) ReleaseActCtx(context_);
}

Dialog::~Dialog() {
  if (window_ != nullptr) DestroyWindow(window_);
}

INT_PTR Dialog::run_modal() {
  // Reset before creation because on_init runs inside CreateDialogParamW: an end() called there
  // must survive, and the loop is then never entered.
  ended_ = false;
  result_ = IDCANCEL;
  window_ = CreateDialogParamW(g_instance, MAKEINTRESOURCEW(template_id_), parent_, procedure,
                               reinterpret_cast<LPARAM>(this));
  if (window_ == nullptr) return IDCANCEL;
  // As the system's modal dialogs do: the owner takes no input meanwhile.
  const bool owner_was_enabled = parent_ != nullptr && IsWindowEnabled(parent_);
  // An owner that was already disabled, as by an outer dialog, is left so afterwards.
  if (owner_was_enabled) EnableWindow(parent_, FALSE);
  ShowWindow(window_, SW_SHOW);
  MSG message;
  while (!ended_) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(int(message.wParam)); // the outer loop must see it too
      break;
    }
    if (got == -1) break;
    pre_translate(message);
    // IsDialogMessageW dispatches what it handles, so only the messages it declines are dispatched
    // here.
    if (!IsDialogMessageW(window_, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  // The owner is enabled before the dialog goes, so it gets the activation back.
  if (owner_was_enabled) EnableWindow(parent_, TRUE);
  // The hook runs while the controls still exist, so it can still read them.
  on_destroy();
  DestroyWindow(window_);
  window_ = nullptr;
  return result_;
}

void Dialog::end(INT_PTR result) {
  result_ = result;
  ended_ = true;
  // Without a posted message, an end() called from a sent message would leave GetMessageW waiting
  // and ended_ untested.
  PostMessageW(window_, WM_NULL, 0, 0); // wakes the loop
}

bool Dialog::checked(int id) const {
  return IsDlgButtonChecked(window_, id) == BST_CHECKED;
}
void Dialog::set_checked(int id, bool on) {
  CheckDlgButton(window_, id, on ? BST_CHECKED : BST_UNCHECKED);
}
void Dialog::enable(int id, bool on) {
  if (HWND control = item(id)) EnableWindow(control, on);
}
std::u16string Dialog::item_text(int id) const {
  return window_text(item(id));
}
void Dialog::set_item_text(int id, const std::u16string &text) {
  SetDlgItemTextW(window_, id, ::platform::as_wide(text));
}

void Dialog::keep_focus_enabled() {
  HWND focus = GetFocus();
  if (focus == nullptr || !IsWindowEnabled(focus) || !IsChild(window_, focus))
    SendMessageW(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item(IDOK)), TRUE);
}

INT_PTR CALLBACK Dialog::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // No exception may unwind into the system's dialog code.
  try {
    if (message == WM_INITDIALOG) {
      SetWindowLongPtrW(window, GWLP_USERDATA, lparam);
      // Set here because CreateDialogParamW has not returned yet and on_init already needs the
      // handle.
      reinterpret_cast<Dialog *>(lparam)->window_ = window;
    }
    auto *self = reinterpret_cast<Dialog *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return self != nullptr ? self->handle(message, wparam, lparam) : FALSE;
  } catch (...) {
    return FALSE;
  }
}

INT_PTR Dialog::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
  case WM_INITDIALOG:
    return on_init() ? TRUE : FALSE;
  case WM_COMMAND: {
    const int id = LOWORD(wparam);
    const int code = HIWORD(wparam);
    // The derived dialog comes first: returning true for IDOK or IDCANCEL keeps on_ok or on_cancel
    // from running.
    if (on_command(id, code, reinterpret_cast<HWND>(lparam))) return TRUE;
    if (code == BN_CLICKED || code == 0) {
      if (id == IDOK)
        on_ok();
      else if (id == IDCANCEL)
        on_cancel();
      else
        return FALSE;
      return TRUE;
    }
    return FALSE;
  }
  case WM_NOTIFY: {
    LRESULT result = 0;
    if (!on_notify(*reinterpret_cast<NMHDR *>(lparam), result)) return FALSE;
    // A dialog procedure's TRUE only means handled; the actual result travels in DWLP_MSGRESULT,
    // written last so that nested messages cannot overwrite it.
    SetWindowLongPtrW(window_, DWLP_MSGRESULT, result);
    return TRUE;
  }
  default: {
    LRESULT result = 0;
    if (!on_message(message, wparam, lparam, result)) return FALSE;
    SetWindowLongPtrW(window_, DWLP_MSGRESULT, result);
    return TRUE;
  }
  }
}

std::u16string window_text(HWND window) {
  if (window == nullptr) return {};
  const int length = GetWindowTextLengthW(window);
  // One extra place for the NUL: five characters need a buffer of six, and the resize below drops
  // it again.
  std::wstring text(std::size_t(length) + 1, L'\0');
  const int copied = GetWindowTextW(window, text.data(), length + 1);
  text.resize(std::size_t(copied > 0 ? copied : 0));
  return ::platform::from_wide(text);
}

std::u16string format_message(const std::u16string &pattern, const DWORD_PTR *arguments) {
  wchar_t *buffer = nullptr;
  // Inserts count from 1 and the array from 0: "%1!d! of %2!d!" with {3, 12} gives "3 of 12". The
  // array must reach the highest insert used.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_ARGUMENT_ARRAY,
      ::platform::as_wide(pattern), 0, 0, reinterpret_cast<LPWSTR>(&buffer), 0,
      reinterpret_cast<va_list *>(const_cast<DWORD_PTR *>(arguments)));
  std::u16string text;
  if (length > 0 && buffer != nullptr)
    text.assign(reinterpret_cast<const char16_t *>(buffer), length);
  if (buffer != nullptr) LocalFree(buffer);
  return text;
}

} // namespace tessaly::ui
