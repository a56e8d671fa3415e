// The road from File Explorer to the configuration window, with the real
// programs: the built extension module in the programs' folder, with no
// window running, starts the PelorinConfigure.exe beside it, waits for it and
// hands the selection over the window's pipe; the window takes the items and
// selects the entry, and OK copies the entry's text for them, remembers the
// command and ends the program. Requests to a window that is open, idle or
// still busy with the request before, reach that window and start no other.
//
// The window is a process of its own: it keeps its stored commands and
// settings in the real per-user folder and registry (under Wine those of the
// test run's own prefix), which the test puts aside first and back after.
// Its widgets are no windows of their own, so the test sees the window
// through what it does and shows: its process, its top-level window and the
// pixels there, the clipboard and the files it writes.
#include <windows.h>
// After windows.h.
#include <shlobj.h>
#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "NorvalesExplorerMenu/pipe_client.h"
#include "NorvalesExplorerMenu/tests/module_menu.h"
#include "NorvalesExplorerMenu/tests/test_pipe_listener.h"
#include "NorvalesExplorerMenu/tests/ui_driver.h"
#include "core/platform/clipboard.h"
#include "core/platform/win32_handle.h"
#include "core/tests/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Where the window keeps its settings for the user.
const std::wstring window_settings_key = L"Software\\Norvale Software\\Pelorin Configure";

std::wstring w(const std::u16string &text) {
  return std::wstring(text.begin(), text.end());
}

std::string read_file(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

long long ms_since(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The real configuration program, beside the extension.
std::wstring configure_program() {
  return (test_support::binary_folder() / w(configure_app_file_name)).wstring();
}

// The ids of the running processes of the real configuration program. Other
// tests' stand-ins bear its name too, from a folder of their own.
std::vector<DWORD> configure_processes() {
  std::vector<DWORD> ids;
  const platform::UniqueHandle snapshot =
      platform::own_file_handle(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return ids;
  const std::wstring program = configure_program();
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
       more = Process32NextW(snapshot.get(), &entry)) {
    const std::wstring image = entry.szExeFile;
    const std::wstring name = image.substr(image.find_last_of(L"\\/") + 1);
    if (_wcsicmp(name.c_str(), w(configure_app_file_name).c_str()) != 0) continue;
    const platform::UniqueHandle process(
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
    wchar_t path[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    if (process && QueryFullProcessImageNameW(process.get(), 0, path, &size) &&
        _wcsicmp(path, program.c_str()) == 0)
      ids.push_back(entry.th32ProcessID);
  }
  return ids;
}

// Ends the configuration programs that run, which can only be the test's own
// (it starts with none running): none may outlive a test that failed.
void end_configure_processes() {
  for (const DWORD id : configure_processes()) {
    const platform::UniqueHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id));
    if (!process) continue;
    TerminateProcess(process.get(), 1);
    WaitForSingleObject(process.get(), 10000);
  }
}

// The window's pixels as the screen shows them (it raises itself for each
// request, and the test shows no windows of its own).
std::vector<std::uint32_t> window_pixels(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) return {};
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height; // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void *bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::vector<std::uint32_t> pixels;
  if (bitmap != nullptr) {
    const HGDIOBJ previous = SelectObject(memory, bitmap);
    if (BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY)) {
      const auto *first = static_cast<const std::uint32_t *>(bits);
      pixels.assign(first, first + static_cast<std::size_t>(width) * height);
    }
    SelectObject(memory, previous);
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

// Waits until the window has drawn what it was sent: its widgets are no
// windows, so only its pixels tell that it took the items into its preview.
// Once they changed from `before` they must stay for a while; when they never
// change (it drew before `before` was taken) for a longer while.
bool wait_until_drawn(HWND window, const std::vector<std::uint32_t> &before) {
  std::vector<std::uint32_t> last = before;
  bool changed = false;
  Clock::time_point since = Clock::now();
  return ui_driver::wait_until(
      [&] {
        std::vector<std::uint32_t> now = window_pixels(window);
        if (now != last) {
          last = std::move(now);
          changed = true;
          since = Clock::now();
        }
        return Clock::now() - since >= (changed ? 700ms : 2000ms);
      },
      30s);
}

// The visible top-level window of the process that no other window owns.
HWND main_window_of(DWORD process_id) {
  struct Search {
    DWORD process_id;
    HWND found = nullptr;
  } search{process_id};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto *s = reinterpret_cast<Search *>(data);
        DWORD owner_process = 0;
        GetWindowThreadProcessId(window, &owner_process);
        if (owner_process != s->process_id || !IsWindowVisible(window) ||
            GetWindow(window, GW_OWNER) != nullptr)
          return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Clicks the window's OK button. Return does not reach it: the window lets
// only a Return of its own run OK, and a child (the list's tab) has the focus.
// The buttons sit in the bottom right corner, OK, Cancel and Help of one
// width; the point is the middle of OK as the window lays it out at 96 dpi,
// scaled to the window's dpi, and is inside OK for any button width from
// 70 to 100 pixels.
void press_ok(HWND window) {
  SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  RECT client{};
  GetClientRect(window, &client);
  const UINT dpi = GetDpiForWindow(window);
  const auto scaled = [dpi](int pixels) { return MulDiv(pixels, dpi ? dpi : 96, 96); };
  const LPARAM point = MAKELPARAM(client.right - scaled(225), client.bottom - scaled(24));
  PostMessageW(window, WM_MOUSEMOVE, 0, point);
  PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, point);
  PostMessageW(window, WM_LBUTTONUP, 0, point);
}

std::optional<std::u16string> clipboard_text() {
  platform::ClipboardBackend &clipboard = platform::system_clipboard();
  if (!ui_driver::wait_until([&] { return clipboard.open(); }, 5s)) return std::nullopt;
  std::optional<std::u16string> text = clipboard.get_text();
  clipboard.close();
  return text;
}

bool set_clipboard_text(const std::u16string &text) {
  platform::ClipboardBackend &clipboard = platform::system_clipboard();
  if (!ui_driver::wait_until([&] { return clipboard.open(); }, 5s)) return false;
  const bool set = clipboard.set_text(text);
  clipboard.close();
  return set;
}

enum class PipeState { listening, busy, absent };

PipeState configure_pipe_state() {
  const std::wstring pipe = test_pipe::full_name(configure_pipe_name);
  if (WaitNamedPipeW(pipe.c_str(), 1)) return PipeState::listening;
  return GetLastError() == ERROR_FILE_NOT_FOUND ? PipeState::absent : PipeState::busy;
}

fs::path known_folder(REFKNOWNFOLDERID id) {
  platform::CoTaskText folder;
  if (FAILED(SHGetKnownFolderPath(id, 0, nullptr, folder.put()))) return {};
  return fs::path(folder.get());
}

// What the window keeps for the user, put aside while the test runs and put
// back after: the per-user data folder and the window's registry key. Only
// those: other tests (the console program's) run meanwhile and count on a
// per-user folder without stored commands.
class SavedUserState {
public:
  SavedUserState() {
    const fs::path roaming = known_folder(FOLDERID_RoamingAppData);
    if (roaming.empty()) return;
    folder_ = roaming / "Norvale" / "Pelorin";
    const std::wstring id = std::to_wstring(GetCurrentProcessId());
    aside_ = folder_.parent_path() / (L"Pelorin.road-test-" + id);
    backup_key_ = L"Software\\PelorinRoadTest-" + id;
    std::error_code error;
    had_parent_ = fs::exists(folder_.parent_path(), error);
    had_folder_ = fs::exists(folder_, error);
    if (had_folder_) fs::rename(folder_, aside_, error);
    moved_ = !had_folder_ || !error;
    if (!moved_) return;
    platform::RegKey saved;
    had_key_ = RegOpenKeyExW(HKEY_CURRENT_USER, window_settings_key.c_str(), 0, KEY_READ,
                             saved.put()) == ERROR_SUCCESS;
    if (had_key_) {
      platform::RegKey backup;
      copied_ = RegCreateKeyExW(HKEY_CURRENT_USER, backup_key_.c_str(), 0, nullptr, 0,
                                KEY_ALL_ACCESS, nullptr, backup.put(), nullptr) == ERROR_SUCCESS &&
                RegCopyTreeW(saved.get(), nullptr, backup.get()) == ERROR_SUCCESS;
      saved.reset();
      if (copied_) RegDeleteTreeW(HKEY_CURRENT_USER, window_settings_key.c_str());
    }
  }
  ~SavedUserState() {
    // What could not be put aside is left as it is.
    if (!moved_) return;
    std::error_code error;
    fs::remove_all(folder_, error);
    if (had_folder_) fs::rename(aside_, folder_, error);
    if (!had_parent_) fs::remove(folder_.parent_path(), error);
    if (had_key_ && !copied_) return;
    RegDeleteTreeW(HKEY_CURRENT_USER, window_settings_key.c_str());
    if (!had_key_) return;
    platform::RegKey restored, backup;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, window_settings_key.c_str(), 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, restored.put(), nullptr) == ERROR_SUCCESS &&
        RegOpenKeyExW(HKEY_CURRENT_USER, backup_key_.c_str(), 0, KEY_READ, backup.put()) ==
            ERROR_SUCCESS &&
        RegCopyTreeW(backup.get(), nullptr, restored.get()) == ERROR_SUCCESS) {
      backup.reset();
      RegDeleteTreeW(HKEY_CURRENT_USER, backup_key_.c_str());
    }
  }
  SavedUserState(const SavedUserState &) = delete;
  SavedUserState &operator=(const SavedUserState &) = delete;

  // Whether the user's state was put aside.
  bool ok() const { return moved_ && (!had_key_ || copied_); }
  const fs::path &folder() const { return folder_; }

  // A returning user's start: no stored commands of the user's own (the
  // extension and the window read the shipped ones beside the programs), no
  // last-run command, no window settings but the gallery's one-time hint
  // seen (its animation would keep the window drawing and take the click).
  void start_again() const {
    std::error_code error;
    fs::remove_all(folder_, error);
    RegDeleteTreeW(HKEY_CURRENT_USER, window_settings_key.c_str());
    const wchar_t seen[] = L"true";
    RegSetKeyValueW(HKEY_CURRENT_USER, window_settings_key.c_str(), L"PLGalleryOverlayShown",
                    REG_SZ, seen, sizeof seen);
  }

private:
  fs::path folder_;
  fs::path aside_;
  std::wstring backup_key_;
  bool had_parent_ = false;
  bool had_folder_ = false;
  bool moved_ = false;
  bool had_key_ = false;
  bool copied_ = false;
};

// One click on the entry titled `entry` of the classic menu that the module
// builds over `paths`, with CTRL held when `ctrl`; nothing when the menu has
// no such entry.
std::optional<HRESULT> click(const module_menu::LoadedModule &module,
                             const std::vector<std::wstring> &paths, const std::wstring &entry,
                             bool ctrl) {
  std::vector<std::wstring> texts;
  const ComPtr<IContextMenu> menu = module.classic_menu(paths, texts);
  if (!menu) return std::nullopt;
  const auto found = std::find(texts.begin(), texts.end(), entry);
  if (found == texts.end()) return std::nullopt;
  std::optional<ui_driver::ControlHeld> held;
  if (ctrl) held.emplace();
  return module_menu::invoke(menu.get(), static_cast<UINT>(found - texts.begin()));
}

// When the parts of a launch were first seen, from the click on.
struct LaunchTimes {
  long long program_ms = -1;
  long long listening_ms = -1;
  long long delivered_ms = -1;
};

// How long the extension waits for a program it started: for it to become
// ready, then the sleeps between its tries of the pipe.
const long long ready_ms = ConfigureLink{}.ready_timeout_ms;
constexpr long long retries_ms = [] {
  long long total = 0;
  DWORD delay = configure_retry_first_delay_ms;
  for (int i = 0; i < configure_retry_attempts; ++i, delay = next_configure_retry_delay(delay))
    total += delay;
  return total;
}();

void print_launch(const char *what, const LaunchTimes &times) {
  std::printf("[ launch   ] %s%s: program running after %lld ms, its pipe after %lld ms, the "
              "request delivered after %lld ms (the schedule allows %lld ms to become ready and "
              "%lld ms of retries)\n",
              what, ui_driver::running_under_wine() ? " under Wine" : "", times.program_ms,
              times.listening_ms, times.delivered_ms, ready_ms, retries_ms);
  // Also in the run's results, where ctest keeps no output of a test that passed.
  testing::Test::RecordProperty(std::string("launch_ms ") + what,
                                std::to_string(times.delivered_ms));
}

class ConfigureRoad : public testing::Test {
protected:
  void SetUp() override {
#ifndef PELORIN_BUILDS_CONFIGURE
    GTEST_SKIP() << "this build makes no PelorinConfigure.exe (no Qt for its target), so there "
                    "is no window to start";
#endif
    ASSERT_TRUE(fs::exists(configure_program()))
        << "no " << configure_program() << " beside the extension";
    // The window's tests and this one hold the same lock; a window left by
    // anything else would take the requests.
    ASSERT_TRUE(ui_driver::wait_until([] { return configure_processes().empty(); }, 10s))
        << "a configuration program is already running";
    ASSERT_EQ(configure_pipe_state(), PipeState::absent) << "another program serves the pipe";
    // From here on every configuration program is the test's own.
    own_programs_ = true;
    saved_.emplace();
    ASSERT_TRUE(saved_->ok()) << "the user's own configuration could not be put aside";
    const fs::path machine_commands =
        known_folder(FOLDERID_ProgramData) / "Norvale Software" / "Pelorin" / "PLCmds.json";
    ASSERT_FALSE(fs::exists(machine_commands))
        << machine_commands << " would stand in for the shipped stored commands";
    module_.emplace(bin_ / "PelorinExplorerMenu.dll");
    ASSERT_TRUE(module_->loaded());
    for (const char16_t *name : {u"a name \u00e9.txt", u"b.txt", u"c.txt", u"d.txt"})
      files_.write_file(name, "x");
  }

  void TearDown() override {
    if (own_programs_) end_configure_processes();
    module_.reset();
    saved_.reset();
  }

  std::wstring file(const char16_t *name) const {
    return w(files_.windows_path(name));
  }

  // The window's first start for this case: the per-user state as a returning
  // user's.
  void start_again() const {
    saved_->start_again();
  }

  // A click that finds no window: it starts the program and hands it the
  // request; `times` gets when the program and its pipe were seen. The texts
  // of the boxes it showed are returned, for the caller to judge.
  std::vector<std::wstring> click_starting_the_window(const std::vector<std::wstring> &paths,
                                                      const std::wstring &entry, bool ctrl,
                                                      LaunchTimes &times) {
    ui_driver::BoxCloser boxes;
    const Clock::time_point start = Clock::now();
    std::atomic<bool> done{false};
    ui_driver::Helper watcher([&] {
      ui_driver::wait_until(
          [&] {
            if (times.program_ms < 0 && !configure_processes().empty())
              times.program_ms = ms_since(start);
            if (times.listening_ms < 0 && configure_pipe_state() != PipeState::absent)
              times.listening_ms = ms_since(start);
            return done.load() || times.listening_ms >= 0;
          },
          1min);
    });
    const std::optional<HRESULT> clicked = click(*module_, paths, entry, ctrl);
    times.delivered_ms = ms_since(start);
    done = true;
    watcher.join();
    std::vector<std::wstring> shown = boxes.stop();
    EXPECT_TRUE(clicked) << "no entry " << entry;
    EXPECT_TRUE(!clicked || *clicked == S_OK);
    return shown;
  }

  // Whether a start failed only because the program was slower than the
  // extension waits for: it ran, the one box said it was not ready in time,
  // and its pipe came only after the extension's last try (which follows the
  // whole wait for readiness and every sleep), or not while the click ran.
  // That is the extension's right answer on a machine too busy to start the
  // program in time, not a fault of the road, so the case is tried again.
  static bool slower_than_the_schedule(const std::vector<std::wstring> &boxes,
                                       const LaunchTimes &times) {
    return boxes.size() == 1 && boxes.front().ends_with(L"WaitForInputIdle() timed out") &&
           times.program_ms >= 0 &&
           (times.listening_ms < 0 || times.listening_ms >= ready_ms + retries_ms);
  }

  // From the window's first start for the case (see start_again), a click
  // that starts it, tried again while the program is slower than the
  // schedule; `what` names the launch whose times are printed.
  void start_window_by_click(const std::vector<std::wstring> &paths, const std::wstring &entry,
                             bool ctrl, const char *what) {
    constexpr int attempts = 3;
    for (int attempt = 1;; ++attempt) {
      start_again();
      LaunchTimes times;
      const std::vector<std::wstring> boxes = click_starting_the_window(paths, entry, ctrl, times);
      if (what != nullptr) print_launch(what, times);
      if (attempt < attempts && slower_than_the_schedule(boxes, times)) {
        std::printf("[ launch   ] the program was slower than the schedule: tried again\n");
        end_configure_processes();
        continue;
      }
      report_boxes(boxes);
      return;
    }
  }

  // The extension's boxes come up while the entry runs: each one that was
  // shown (an error) fails the test with its text.
  static void report_boxes(const std::vector<std::wstring> &boxes) {
    for (const std::wstring &text : boxes)
      ADD_FAILURE() << "a box was shown: " << text;
  }

  // The one configuration program running; 0 when there is none or more.
  static DWORD the_window_process() {
    const std::vector<DWORD> running = configure_processes();
    return running.size() == 1 ? running.front() : 0;
  }

  // The program's window once it shows; null when it shows none.
  static HWND window_of(DWORD process_id) {
    HWND window = nullptr;
    ui_driver::wait_until([&] { return (window = main_window_of(process_id)) != nullptr; });
    return window;
  }

  // Lets the window draw what it was sent since it looked like `before`,
  // presses OK and waits for the program to end; the text it left on the
  // clipboard, nothing when it did not end.
  static std::optional<std::u16string> press_ok_and_wait(DWORD process_id, HWND window,
                                                         const std::vector<std::uint32_t> &before) {
    const platform::UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, process_id));
    if (!process) return std::nullopt;
    EXPECT_TRUE(wait_until_drawn(window, before)) << "the window keeps changing";
    // The clipboard is the window's to fill: what was there must go.
    EXPECT_TRUE(set_clipboard_text(u"(before OK)"));
    press_ok(window);
    const bool ended = WaitForSingleObject(process.get(), 30000) == WAIT_OBJECT_0;
    EXPECT_TRUE(ended) << "the program is still running after OK";
    if (!ended) return std::nullopt;
    return clipboard_text();
  }

  // The name of the command in the window's last-run file, empty without one.
  std::string last_command_name() const {
    const std::string text = read_file(saved_->folder() / "LastCmd.json");
    boost::system::error_code error;
    const boost::json::value value = boost::json::parse(text, error);
    if (error || !value.is_object()) return {};
    const auto *name = value.as_object().if_contains("name");
    return name != nullptr && name->is_string() ? std::string(name->as_string()) : std::string();
  }

  fs::path bin_ = test_support::binary_folder();
  bool own_programs_ = false;
  test_support::TempFolder files_;
  std::optional<SavedUserState> saved_;
  std::optional<module_menu::LoadedModule> module_;
};

// The text the shipped command copies for these files, in selection order.
std::u16string names_text(const std::vector<std::wstring> &paths) {
  std::u16string text;
  for (const std::wstring &path : paths) {
    if (!text.empty()) text += u"\r\n";
    const std::wstring name = path.substr(path.rfind(L'\\') + 1);
    text.append(name.begin(), name.end());
  }
  return text;
}

std::u16string full_paths_text(const std::vector<std::wstring> &paths) {
  std::u16string text;
  for (const std::wstring &path : paths) {
    if (!text.empty()) text += u"\r\n";
    text.append(path.begin(), path.end());
  }
  return text;
}

} // namespace

TEST_F(ConfigureRoad, WithNoWindowTheEntryStartsItAndOkCopiesTheSelection) {
  struct Case {
    const char *name;
    std::wstring entry;
    bool ctrl;
    // The command the window is on: for "More Commands..." the row it keeps,
    // the first at a start; for a CTRL+click the entry's own row.
    const char *command;
    std::u16string (*text)(const std::vector<std::wstring> &);
  };
  const Case cases[] = {
      {"More Commands...", L"More Commands...", false, "Names", names_text},
      {"CTRL+click on Full Paths", L"Full Paths", true, "Full Paths", full_paths_text},
  };
  const std::vector<std::wstring> selection = {file(u"a name \u00e9.txt"), file(u"b.txt")};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    start_window_by_click(selection, c.entry, c.ctrl, c.name);
    const DWORD program = the_window_process();
    ASSERT_NE(program, 0u) << configure_processes().size() << " programs run";
    const HWND window = window_of(program);
    ASSERT_NE(window, nullptr) << "the program shows no window";
    const std::optional<std::u16string> copied =
        press_ok_and_wait(program, window, window_pixels(window));
    EXPECT_TRUE(copied == c.text(selection))
        << "copied: " << (copied ? std::wstring(copied->begin(), copied->end()) : L"(nothing)");
    EXPECT_EQ(last_command_name(), c.command);
    end_configure_processes();
  }
}

TEST_F(ConfigureRoad, RequestsToAnOpenWindowReachItAndStartNoOther) {
  enum class Before { nothing, slow_client, large_selection };
  struct Case {
    const char *name;
    Before before;
  };
  const Case cases[] = {
      {"the window waits", Before::nothing},
      {"another client holds the pipe a while", Before::slow_client},
      {"right behind a large selection", Before::large_selection},
  };
  const std::vector<std::wstring> first = {file(u"a name \u00e9.txt")};
  const std::vector<std::wstring> second = {file(u"c.txt"), file(u"d.txt"), file(u"b.txt")};
  // A selection whose request takes the window a while to read.
  std::vector<std::wstring> large;
  for (int i = 0; i < 8000; ++i)
    large.push_back(w(files_.windows_path(u"gone")) + L"\\" + std::wstring(200, L'n') +
                    std::to_wstring(i) + L".txt");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    start_window_by_click(first, L"More Commands...", false, nullptr);
    const DWORD program = the_window_process();
    ASSERT_NE(program, 0u) << configure_processes().size() << " programs run";
    const HWND window = window_of(program);
    ASSERT_NE(window, nullptr) << "the program shows no window";
    ASSERT_TRUE(wait_until_drawn(window, window_pixels(window)));
    const std::vector<std::uint32_t> first_drawn = window_pixels(window);

    ui_driver::BoxCloser boxes;
    std::optional<HRESULT> large_click;
    std::atomic<bool> large_done{false};
    std::thread large_request;
    platform::UniqueHandle held_pipe;
    if (c.before == Before::large_selection) {
      large_request = std::thread([&] {
        large_click = click(*module_, large, L"More Commands...", false);
        large_done = true;
      });
      // The second request comes while the window reads the first.
      ui_driver::wait_until(
          [&] { return large_done || configure_pipe_state() == PipeState::busy; });
    } else if (c.before == Before::slow_client) {
      held_pipe = platform::own_file_handle(
          CreateFileW(test_pipe::full_name(configure_pipe_name).c_str(), GENERIC_WRITE, 0, nullptr,
                      OPEN_EXISTING, 0, nullptr));
      ASSERT_TRUE(held_pipe) << "the window's pipe does not open";
    }

    std::optional<HRESULT> clicked;
    std::thread second_request([&] { clicked = click(*module_, second, L"Full Paths", true); });
    if (held_pipe) {
      // Far longer than the second request takes to find the pipe busy; the
      // client then goes without sending anything.
      std::this_thread::sleep_for(700ms);
      held_pipe.reset();
    }
    second_request.join();
    if (large_request.joinable()) {
      large_request.join();
      EXPECT_TRUE(large_click == S_OK);
    }
    EXPECT_TRUE(clicked == S_OK);
    report_boxes(boxes.stop());
    EXPECT_EQ(configure_processes(), std::vector<DWORD>{program}) << "a second program was started";

    const std::optional<std::u16string> copied = press_ok_and_wait(program, window, first_drawn);
    EXPECT_TRUE(copied == full_paths_text(second))
        << "copied: " << (copied ? std::wstring(copied->begin(), copied->end()) : L"(nothing)");
    EXPECT_EQ(last_command_name(), "Full Paths");
    end_configure_processes();
  }
}
