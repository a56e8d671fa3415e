// The menu entries through the built extension module, as File Explorer runs
// them: a copy of the module in a folder of its own with the multi-rename
// library beside it, a stored list of our own, the classic menu's
// InvokeCommand, and the dialogs from the module's own resources. The process
// keeps a registry branch, a window station and so a clipboard of its own.
#include <windows.h>
// The shell's headers need windows.h first.
#include <commctrl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NorvalesExplorerMenu/resource.h"
#include "NorvalesExplorerMenu/tests/module_menu.h"
#include "NorvalesExplorerMenu/tests/test_pipe_listener.h"
#include "NorvalesExplorerMenu/tests/ui_driver.h"
#include "core/platform/win32_handle.h"
#include "core/tests/test_support.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Sends this process's HKEY_CURRENT_USER into a key of its own while it lives,
// with the roaming application-data folder pointing into `appdata`, so the
// module reads a stored list of ours and keeps its settings there: other test
// programs share the real user's files and keys.
class PrivateUser {
public:
  explicit PrivateUser(const fs::path &appdata) {
    base_ = L"Software\\PelorinEntriesTest-" + std::to_wstring(GetCurrentProcessId());
    RegCreateKeyExW(HKEY_CURRENT_USER, base_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                    root_.put(), nullptr);
    ok_ = root_.get() != nullptr &&
          RegOverridePredefKey(HKEY_CURRENT_USER, root_.get()) == ERROR_SUCCESS;
    const std::wstring folder = appdata.wstring();
    const DWORD bytes = static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t));
    for (const wchar_t *key :
         {L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
          L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"})
      RegSetKeyValueW(HKEY_CURRENT_USER, key, L"AppData", REG_SZ, folder.c_str(), bytes);
  }
  ~PrivateUser() {
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    root_.reset();
    RegDeleteTreeW(HKEY_CURRENT_USER, base_.c_str());
  }
  bool ok() const { return ok_; }

private:
  std::wstring base_;
  platform::RegKey root_;
  bool ok_ = false;
};

// The stored context-menu list the module reads.
std::string stored_list() {
  return R"({"menuCommands":[)"
         R"({"commandType":"Pelorin","name":"Say Hello","separator":"","startText":"hello",)"
         R"("fileParts":[],"showUsingDefaultRules":true,"showInMenu":true},)"
         R"({"commandType":"MultiRename","name":"Multi Rename"},)"
         R"({"commandType":"PelorinAndDelete","name":"Copy Name and Delete"},)"
         R"({"commandType":"Configure","name":"More Commands..."}]})";
}

// Moves this process onto a window station of its own while it lives: the
// clipboard belongs to the window station, so what the module copies never
// meets the clipboard of other test programs running at the same time.
class PrivateDesktop {
public:
  PrivateDesktop() {
    previous_station_ = GetProcessWindowStation();
    previous_desktop_ = GetThreadDesktop(GetCurrentThreadId());
    const std::wstring name = L"PelorinEntriesTest-" + std::to_wstring(GetCurrentProcessId());
    station_ = CreateWindowStationW(name.c_str(), 0, WINSTA_ALL_ACCESS, nullptr);
    if (station_ == nullptr || !SetProcessWindowStation(station_)) return;
    desktop_ = CreateDesktopW(L"Default", nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    ok_ = desktop_ != nullptr && enter();
  }
  ~PrivateDesktop() {
    SetThreadDesktop(previous_desktop_);
    SetProcessWindowStation(previous_station_);
    if (desktop_) CloseDesktop(desktop_);
    if (station_) CloseWindowStation(station_);
  }
  // Every thread that makes or looks for windows calls this first.
  bool enter() const { return desktop_ != nullptr && SetThreadDesktop(desktop_); }
  bool ok() const { return ok_; }

private:
  HWINSTA previous_station_ = nullptr;
  HDESK previous_desktop_ = nullptr;
  HWINSTA station_ = nullptr;
  HDESK desktop_ = nullptr;
  bool ok_ = false;
};

class MenuEntriesThroughTheModule : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(desktop_.ok()) << "no window station of our own can be made here";
    ASSERT_TRUE(user_.ok()) << "the user's registry cannot be redirected here";
    fs::create_directories(folder_.path() / "appdata" / "Norvale" / "Pelorin");
    std::ofstream(folder_.path() / "appdata" / "Norvale" / "Pelorin" / "PLCmds.json",
                  std::ios::binary)
        << stored_list();
    const fs::path bin = test_support::binary_folder();
    fs::create_directories(folder_.path() / "app");
    fs::copy_file(bin / "PelorinExplorerMenu.dll",
                  folder_.path() / "app" / "PelorinExplorerMenu.dll");
    fs::copy_file(bin / "Tessaly.dll", folder_.path() / "app" / "Tessaly.dll");
    module_.emplace(folder_.path() / "app" / "PelorinExplorerMenu.dll");
    ASSERT_TRUE(module_->loaded());
  }
  void TearDown() override { module_.reset(); }

  ComPtr<IContextMenu> menu_for(const std::vector<std::wstring> &paths,
                                std::vector<std::wstring> &texts) {
    return module_->classic_menu(paths, texts);
  }

  PrivateDesktop desktop_;
  test_support::TempFolder folder_;
  PrivateUser user_{folder_.path() / "appdata"};
  std::optional<module_menu::LoadedModule> module_;
};

std::wstring w(const std::u16string &text) {
  return std::wstring(text.begin(), text.end());
}

} // namespace

TEST_F(MenuEntriesThroughTheModule, TextCommandCopiesBehindTheModulesDialogs) {
  const std::wstring file = w(folder_.windows_path(u"a.txt"));
  folder_.write_file(u"a.txt", "a");
  std::vector<std::wstring> texts;
  auto menu = menu_for({file}, texts);
  ASSERT_TRUE(menu);
  ASSERT_EQ(texts, (std::vector<std::wstring>{L"Say Hello", L"Copy Name and Delete",
                                              L"More Commands..."}));
  // Closes whatever the entry shows: the confirmation with OK, and any other
  // box (an error) too, so a failure cannot leave the test waiting.
  std::wstring counts;
  std::vector<std::wstring> other_boxes;
  std::atomic<bool> finished{false};
  ui_driver::Helper helper([&] {
    desktop_.enter();
    ui_driver::wait_until([&] {
      if (HWND box = ui_driver::find_dialog(L"Pelorin")) {
        const std::wstring text = ui_driver::item_text(box, IDC_COUNTS);
        if (!text.empty()) {
          counts = text;
          ui_driver::press(box, IDOK);
          ui_driver::wait_until_gone(box);
        } else if (GetDlgItem(box, IDC_SCAN_STATUS) == nullptr) {
          // Not one of ours: the menu's error box.
          ui_driver::close_keeping_texts(box, other_boxes);
        }
      }
      return finished.load();
    });
  });
  EXPECT_EQ(module_menu::invoke(menu.get(), 0), S_OK);
  finished = true;
  helper.join();
  EXPECT_EQ(counts, L"Characters: 5  |  Lines: 1");
  EXPECT_TRUE(other_boxes.empty()) << "an error box was shown";
}

TEST_F(MenuEntriesThroughTheModule, MultiRenameOpensTheLibraryBesideTheModule) {
  folder_.write_file(u"one.txt", "1");
  folder_.write_file(u"two.txt", "2");
  const std::wstring one = w(folder_.windows_path(u"one.txt"));
  const std::wstring two = w(folder_.windows_path(u"two.txt"));
  std::vector<std::wstring> texts;
  auto menu = menu_for({one, two}, texts);
  ASSERT_TRUE(menu);
  ASSERT_EQ(texts, (std::vector<std::wstring>{L"Say Hello", L"Multi Rename", L"More Commands..."}));
  // The dialog lists the paths the entry handed over, in their order, over
  // the window the shell invoked the entry with.
  HWND explorer = CreateWindowExW(0, L"STATIC", L"Explorer", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                                  nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(explorer, nullptr);
  std::vector<std::wstring> rows;
  HWND owner = nullptr;
  bool owner_disabled = false;
  ui_driver::Helper helper([&] {
    desktop_.enter();
    HWND dialog = ui_driver::wait_for_dialog(L"Multi Rename");
    if (dialog == nullptr) return;
    owner = GetWindow(dialog, GW_OWNER);
    owner_disabled = !IsWindowEnabled(explorer);
    HWND list = GetDlgItem(dialog, 1503);
    ui_driver::wait_until([&] { return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == 2; });
    rows = ui_driver::list_texts(list);
    ui_driver::press(dialog, IDCANCEL);
  });
  EXPECT_EQ(module_menu::invoke(menu.get(), 1, explorer), S_OK);
  helper.join();
  EXPECT_EQ(rows, (std::vector<std::wstring>{L"one.txt", L"two.txt"}));
  EXPECT_EQ(owner, explorer);
  EXPECT_TRUE(owner_disabled); // modal over it
  EXPECT_TRUE(IsWindowEnabled(explorer));
  DestroyWindow(explorer);
  EXPECT_TRUE(fs::exists(folder_.path() / "one.txt"));
  EXPECT_TRUE(fs::exists(folder_.path() / "two.txt"));
}

TEST_F(MenuEntriesThroughTheModule, ConfigurationWindowStartsFromTheModulesFolder) {
  fs::copy_file(test_support::binary_folder() / "standins" / "PelorinConfigure.exe",
                folder_.path() / "app" / "PelorinConfigure.exe");
  const std::wstring file = w(folder_.windows_path(u"a name \u00e9.txt"));
  folder_.write_file(u"a name \u00e9.txt", "a");
  struct Case {
    const char *name;
    UINT offset;
    bool ctrl;
    std::string index;
  };
  const Case cases[] = {
      {"More Commands...", 2, false, "-1"},
      {"CTRL+click on the first stored entry", 0, true, "0"},
  };
  // The stand-in serves the pipe the configuration window listens on.
  const std::u16string pipe_name = u"com.norvale.pelorin.api-1";
  const std::wstring pipe_path = test_pipe::full_name(pipe_name);
  // An error box (the window could not be reached) is closed and reported.
  ui_driver::BoxCloser boxes([this] { desktop_.enter(); });
  for (const auto &c : cases) {
    const fs::path out = folder_.path() / ("request-" + c.index + ".txt");
    SetEnvironmentVariableW(L"PELORIN_STANDIN_MODE", L"pipe:100");
    SetEnvironmentVariableW(L"PELORIN_STANDIN_PIPE", w(pipe_name).c_str());
    SetEnvironmentVariableW(L"PELORIN_STANDIN_OUT", out.wstring().c_str());
    std::vector<std::wstring> texts;
    auto menu = menu_for({file}, texts);
    ASSERT_TRUE(menu) << c.name;
    {
      std::optional<ui_driver::ControlHeld> ctrl;
      if (c.ctrl) ctrl.emplace();
      EXPECT_EQ(module_menu::invoke(menu.get(), c.offset), S_OK) << c.name;
    }
    std::string request;
    ui_driver::wait_until([&] { return !(request = read_file(out)).empty(); });
    std::string json_path;
    for (wchar_t ch : file) {
      if (ch == L'\\') json_path += '\\';
      if (ch == L'\u00e9')
        json_path += "\xC3\xA9";
      else
        json_path += static_cast<char>(ch);
    }
    EXPECT_EQ(request, "{\"paths\":[\"" + json_path + "\"],\"commandIndex\":" + c.index + "}")
        << c.name;
    // The stand-in ends once it has written the request. Until its pipe is
    // gone the next case would find it still there and write to a server that
    // is going away.
    EXPECT_TRUE(ui_driver::wait_until([&] {
      return !WaitNamedPipeW(pipe_path.c_str(), 1) && GetLastError() == ERROR_FILE_NOT_FOUND;
    })) << c.name;
  }
  for (const auto &text : boxes.stop())
    ADD_FAILURE() << "a box was shown: " << text;
  for (const wchar_t *name :
       {L"PELORIN_STANDIN_MODE", L"PELORIN_STANDIN_PIPE", L"PELORIN_STANDIN_OUT"})
    SetEnvironmentVariableW(name, nullptr);
}

TEST_F(MenuEntriesThroughTheModule, CopyNameAndDeleteLeavesTheNameOnTheClipboard) {
  const fs::path target = folder_.write_file(u"doomed.txt", "x");
  std::vector<std::wstring> texts;
  auto menu = menu_for({target.wstring()}, texts);
  ASSERT_TRUE(menu);
  ASSERT_EQ(texts.at(1), L"Copy Name and Delete");
  std::atomic<bool> finished{false};
  ui_driver::Helper helper([&] {
    desktop_.enter();
    // Answer a confirmation the shell may ask for.
    ui_driver::wait_until([&] {
      ui_driver::answer_own_dialogs(IDYES);
      return finished.load();
    });
  });
  EXPECT_EQ(module_menu::invoke(menu.get(), 1), S_OK);
  finished = true;
  helper.join();
  EXPECT_FALSE(fs::exists(target));
  std::u16string copied;
  if (OpenClipboard(nullptr)) {
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
      copied = reinterpret_cast<const char16_t *>(GlobalLock(data));
      GlobalUnlock(data);
    }
    CloseClipboard();
  }
  EXPECT_EQ(copied, u"doomed.txt");
}
