// Drives the extension's dialogs from a helper thread in tests: finds this
// process's dialog windows, reads their controls and presses their buttons.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace ui_driver {

inline std::wstring window_text(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return text;
}

inline std::wstring class_name(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

// Polls `condition` every 10 ms for up to `limit`; the result tells whether it held.
inline bool wait_until(const std::function<bool()> &condition,
                       std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// A visible dialog of this process whose caption is `caption`, or null.
inline HWND find_dialog(const std::wstring &caption) {
  struct Search {
    const std::wstring *caption;
    HWND found = nullptr;
  } search{&caption};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto *s = reinterpret_cast<Search *>(data);
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process != GetCurrentProcessId() || !IsWindowVisible(window)) return TRUE;
        if (class_name(window) != L"#32770" || window_text(window) != *s->caption) return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

inline HWND wait_for_dialog(const std::wstring &caption) {
  HWND found = nullptr;
  wait_until([&] { return (found = find_dialog(caption)) != nullptr; });
  return found;
}

inline bool wait_until_gone(HWND window) {
  return wait_until([&] { return !IsWindow(window); });
}

inline std::wstring item_text(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  return item ? window_text(item) : std::wstring();
}

inline bool item_visible(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  return item != nullptr && IsWindowVisible(item);
}

// Acts as a click on the control would (posted, so the dialog's thread runs it).
inline void press(HWND dialog, int id) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// The visible standard dialogs of this process.
inline std::vector<HWND> own_dialogs() {
  std::vector<HWND> dialogs;
  EnumWindows(
      [](HWND window, LPARAM found) -> BOOL {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == GetCurrentProcessId() && IsWindowVisible(window) &&
            class_name(window) == L"#32770")
          reinterpret_cast<std::vector<HWND> *>(found)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&dialogs));
  return dialogs;
}

// Presses `id` in every visible standard dialog of this process, such as a
// confirmation the shell may put up while a test waits for something else.
inline void answer_own_dialogs(int id) {
  for (HWND dialog : own_dialogs())
    press(dialog, id);
}

// Checks a check box as a click would and tells the dialog.
inline void check(HWND dialog, int id) {
  SendDlgItemMessageW(dialog, id, BM_SETCHECK, BST_CHECKED, 0);
  press(dialog, id);
}

// The texts of the static controls of a dialog, in child order (a message box's
// message is one of them).
inline std::vector<std::wstring> static_texts(HWND dialog) {
  std::vector<std::wstring> texts;
  EnumChildWindows(
      dialog,
      [](HWND child, LPARAM data) -> BOOL {
        if (_wcsicmp(class_name(child).c_str(), L"Static") == 0)
          reinterpret_cast<std::vector<std::wstring> *>(data)->push_back(window_text(child));
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&texts));
  return texts;
}

// Closes the box with OK, keeping the texts of its static controls: a box a
// test does not wait for (an error) then fails the test with its message
// instead of holding it up. Empty texts (a message box's icon) are left out,
// but a box with no text at all still leaves one, so that none goes unseen.
inline void close_keeping_texts(HWND box, std::vector<std::wstring> &texts) {
  const std::size_t before = texts.size();
  for (auto &text : static_texts(box))
    if (!text.empty()) texts.push_back(std::move(text));
  if (texts.size() == before) texts.emplace_back();
  press(box, IDOK);
  wait_until_gone(box);
}

// close_keeping_texts for every visible standard dialog of this process.
inline void close_own_dialogs(std::vector<std::wstring> &texts) {
  for (HWND box : own_dialogs())
    close_keeping_texts(box, texts);
}

// The texts of one column of a list view, row by row.
inline std::vector<std::wstring> list_texts(HWND list, int column = 0) {
  std::vector<std::wstring> texts;
  const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    wchar_t text[MAX_PATH] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = MAX_PATH;
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    texts.push_back(text);
  }
  return texts;
}

// Runs `steps` on a helper thread while the test's thread shows a modal dialog;
// the destructor joins it.
class Helper {
public:
  explicit Helper(std::function<void()> steps) : thread_(std::move(steps)) {}
  Helper(const Helper &) = delete;
  Helper &operator=(const Helper &) = delete;
  ~Helper() { join(); }
  void join() {
    if (thread_.joinable()) thread_.join();
  }

private:
  std::thread thread_;
};

// Closes every standard dialog this process shows while it lives, keeping the
// texts (an error box that would otherwise hold the test up); `enter` runs
// first on its thread (a test on a desktop of its own enters it).
class BoxCloser {
public:
  explicit BoxCloser(std::function<void()> enter = {})
      : thread_([this, enter = std::move(enter)] {
          if (enter) enter();
          wait_until(
              [this] {
                close_own_dialogs(texts_);
                return finished_.load();
              },
              std::chrono::minutes(10));
        }) {}
  BoxCloser(const BoxCloser &) = delete;
  BoxCloser &operator=(const BoxCloser &) = delete;
  ~BoxCloser() { stop(); }

  // Stops watching; the texts of the boxes closed until then.
  const std::vector<std::wstring> &stop() {
    finished_ = true;
    if (thread_.joinable()) thread_.join();
    return texts_;
  }

private:
  std::atomic<bool> finished_{false};
  std::vector<std::wstring> texts_;
  std::thread thread_;
};

// Holds CTRL down for this thread's GetKeyState while it lives, as the menu
// entries find it on a CTRL+click.
class ControlHeld {
public:
  ControlHeld() {
    GetKeyboardState(saved_);
    BYTE state[256];
    std::copy(std::begin(saved_), std::end(saved_), state);
    state[VK_CONTROL] = 0x80;
    SetKeyboardState(state);
  }
  ~ControlHeld() { SetKeyboardState(saved_); }
  ControlHeld(const ControlHeld &) = delete;
  ControlHeld &operator=(const ControlHeld &) = delete;

private:
  BYTE saved_[256] = {};
};

// Wine exports its version from ntdll; Windows does not.
inline bool running_under_wine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// The folder of the test program, ending with a backslash.
inline std::wstring program_folder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder = path;
  return folder.substr(0, folder.rfind(L'\\') + 1);
}

// Where the stand-in programs of the tests are built.
inline std::wstring standins_folder() {
  return program_folder() + L"standins\\";
}

// The dialogs' resources, loaded once per test program.
inline HINSTANCE dialog_resources() {
  static HINSTANCE instance =
      LoadLibraryExW((standins_folder() + L"PelorinDialogsResources.dll").c_str(), nullptr,
                     LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  return instance;
}

} // namespace ui_driver
