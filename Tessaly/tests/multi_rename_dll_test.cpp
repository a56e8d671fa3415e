// Tessaly.dll loaded by full path, as the extension loads it: run_multirename
// shows the Multi Rename dialog, a helper thread reads and drives it, and the
// files on disk are checked afterwards.
#include <windows.h>

#include <commctrl.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NorvalesExplorerMenu/tests/ui_driver.h"
#include "Tessaly/resource.h"
#include "core/platform/win32_text.h"
#include "core/tests/test_support.h"

namespace fs = std::filesystem;
using namespace ui_driver;

namespace {

using RunMultirename = void(__cdecl *)(HWND, std::int32_t, const wchar_t *const *);

constexpr const wchar_t *dialog_caption = L"Multi Rename";
constexpr const wchar_t *message_title = L"Norvales - Multi Rename";
constexpr const wchar_t *settings_key = L"SOFTWARE\\Norvale Software\\Pelorin";

struct Row {
  std::wstring old_name, new_name;
  int image = 0;
  bool operator==(const Row &) const = default;
};

std::vector<Row> read_rows(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_NAMES_LIST);
  std::vector<Row> rows;
  const int count = int(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    Row row;
    for (int column = 0; column < 2; ++column) {
      wchar_t text[300] = {};
      LVITEMW item{};
      item.iSubItem = column;
      item.pszText = text;
      item.cchTextMax = 300;
      SendMessageW(list, LVM_GETITEMTEXTW, WPARAM(i), reinterpret_cast<LPARAM>(&item));
      (column == 0 ? row.old_name : row.new_name) = text;
    }
    row.image = int(SendMessageW(list, LVM_GETITEMSTATE, WPARAM(i), LVIS_STATEIMAGEMASK) >> 12);
    rows.push_back(row);
  }
  return rows;
}

std::vector<HWND> part_controls(HWND dialog, int id) {
  struct Search {
    int id;
    std::vector<HWND> found;
  } search{id, {}};
  EnumChildWindows(
      dialog,
      [](HWND child, LPARAM data) -> BOOL {
        auto *s = reinterpret_cast<Search *>(data);
        if (GetDlgCtrlID(child) == s->id) s->found.push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Types into a part edit box as the user would: the text, then EN_CHANGE.
void type_into(HWND dialog, HWND edit, const std::wstring &text) {
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_PART_EDIT, EN_CHANGE),
               reinterpret_cast<LPARAM>(edit));
}

void click_control(HWND dialog, HWND control) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), BN_CLICKED),
               reinterpret_cast<LPARAM>(control));
}

// Answers the message box of the library and gives its text.
std::wstring answer_message(int button = IDOK) {
  HWND box = wait_for_dialog(message_title);
  if (box == nullptr) return L"(no message)";
  std::wstring text;
  for (const auto &t : static_texts(box)) text += t;
  press(box, button);
  wait_until_gone(box);
  return text;
}

void set_clipboard(const std::wstring &text) {
  if (!OpenClipboard(nullptr)) return;
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  std::memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(block);
  if (!SetClipboardData(CF_UNICODETEXT, block)) GlobalFree(block);
  CloseClipboard();
}

std::wstring clipboard_text() {
  std::wstring text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    text = static_cast<const wchar_t *>(GlobalLock(data));
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}

class MultiRenameDll : public ::testing::Test {
protected:
  void SetUp() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, settings_key);
    const fs::path dll = test_support::binary_folder() / "Tessaly.dll";
    module_ = LoadLibraryExW(dll.wstring().c_str(), nullptr,
                             LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    ASSERT_NE(module_, nullptr);
    run_ = reinterpret_cast<RunMultirename>(
        reinterpret_cast<void *>(GetProcAddress(module_, "run_multirename")));
    ASSERT_NE(run_, nullptr);
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
  }

  std::vector<std::wstring> make_files(const std::vector<std::wstring> &names) {
    std::vector<std::wstring> paths;
    for (const auto &name : names) {
      folder_.write_file(platform::from_wide(name), "x");
      paths.push_back(platform::as_wide(folder_.windows_path(platform::from_wide(name))));
    }
    return paths;
  }
  void run(const std::vector<std::wstring> &paths) {
    std::vector<const wchar_t *> pointers;
    for (const auto &p : paths) pointers.push_back(p.c_str());
    run_(nullptr, std::int32_t(pointers.size()), pointers.data());
  }
  std::set<std::wstring> names_on_disk() const {
    std::set<std::wstring> names;
    for (const auto &entry : fs::directory_iterator(folder_.path()))
      names.insert(entry.path().filename().wstring());
    return names;
  }

  test_support::TempFolder folder_;
  HMODULE module_ = nullptr;
  RunMultirename run_ = nullptr;
};

std::vector<std::wstring> img_names() {
  std::vector<std::wstring> names;
  for (int n = 12; n <= 20; ++n) names.push_back(L"IMG_00" + std::to_wstring(n) + L".jpg");
  return names;
}

// Opens the Change Number dialog of the first number part and answers it.
void renumber(HWND dialog, int number_radio, const wchar_t *start, int zeros_radio,
              const wchar_t *digits) {
  const auto buttons = part_controls(dialog, IDC_PART_BUTTON);
  ASSERT_FALSE(buttons.empty());
  click_control(dialog, buttons.front());
  HWND number = wait_for_dialog(L"Change Number");
  ASSERT_NE(number, nullptr);
  CheckRadioButton(number, IDC_NUMBER_NO_CHANGE, IDC_NUMBER_RENUMBER, number_radio);
  press(number, number_radio);
  CheckRadioButton(number, IDC_ZEROS_NO_CHANGE, IDC_ZEROS_MAKE, zeros_radio);
  press(number, zeros_radio);
  SetDlgItemTextW(number, IDC_NUMBER_START, start);
  SetDlgItemTextW(number, IDC_NUMBER_DIGITS, digits);
  press(number, IDOK);
  wait_until_gone(number);
}

} // namespace

TEST_F(MultiRenameDll, CancelShowsTheNamesAndRenamesNothing) {
  const auto paths = make_files({L"b.txt", L"a.txt"});
  std::vector<Row> rows;
  Helper helper([&] {
    HWND dialog = wait_for_dialog(dialog_caption);
    if (!dialog) return;
    wait_until([&] { return read_rows(dialog).size() == 2; });
    rows = read_rows(dialog);
    press(dialog, IDCANCEL);
  });
  run(paths);
  helper.join();
  // Rows in path order; every new name equals its name: "unchanged".
  EXPECT_EQ(rows, (std::vector<Row>{{L"b.txt", L"b.txt", 2}, {L"a.txt", L"a.txt", 2}}));
  EXPECT_EQ(names_on_disk(), (std::set<std::wstring>{L"a.txt", L"b.txt"}));
}

TEST_F(MultiRenameDll, NullPathsGiveAnEmptyList) {
  const auto paths = make_files({L"one.txt"});
  struct Case {
    const char *name;
    std::int32_t count;
    bool null_array;
    std::size_t rows;
  };
  const Case cases[] = {{"count 3, null array", 3, true, 0}, {"null entry skipped", 2, false, 1}};
  for (const auto &c : cases) {
    std::size_t seen = 99;
    Helper helper([&] {
      HWND dialog = wait_for_dialog(dialog_caption);
      if (!dialog) return;
      Sleep(100);
      seen = read_rows(dialog).size();
      press(dialog, IDCANCEL);
      wait_until_gone(dialog);
    });
    const wchar_t *array[] = {nullptr, paths[0].c_str()};
    run_(nullptr, c.count, c.null_array ? nullptr : array);
    helper.join();
    EXPECT_EQ(seen, c.rows) << c.name;
  }
}

TEST_F(MultiRenameDll, NumberPartRenumbersTheFilesOnDisk) {
  const auto paths = make_files(img_names());
  std::vector<Row> rows;
  Helper helper([&] {
    HWND dialog = wait_for_dialog(dialog_caption);
    if (!dialog) return;
    renumber(dialog, IDC_NUMBER_RENUMBER, L"1", IDC_ZEROS_MAKE, L"3");
    wait_until([&] { return read_rows(dialog).front().new_name == L"IMG_001.jpg"; });
    rows = read_rows(dialog);
    press(dialog, IDOK);
  });
  run(paths);
  helper.join();
  ASSERT_EQ(rows.size(), 9u);
  EXPECT_EQ(rows[0], (Row{L"IMG_0012.jpg", L"IMG_001.jpg", 1}));
  EXPECT_EQ(rows[8], (Row{L"IMG_0020.jpg", L"IMG_009.jpg", 1}));
  std::set<std::wstring> expected;
  for (int n = 1; n <= 9; ++n) expected.insert(L"IMG_00" + std::to_wstring(n) + L".jpg");
  EXPECT_EQ(names_on_disk(), expected);
  // The choices are remembered for the next Change Number dialog.
  DWORD digits = 0, size = sizeof(digits);
  EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, settings_key, L"NumberDlg NDigits", RRF_RT_REG_DWORD,
                         nullptr, &digits, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(digits, 3u);
}

TEST_F(MultiRenameDll, DuplicateNamesShowTheirImageAndRenameRefuses) {
  const auto paths = make_files({L"IMG_0012.jpg", L"IMG_0013.jpg"});
  std::vector<Row> rows;
  std::wstring message;
  bool still_open = false;
  Helper helper([&] {
    HWND dialog = wait_for_dialog(dialog_caption);
    if (!dialog) return;
    renumber(dialog, IDC_NUMBER_CLEAR_TEXT, L"1", IDC_ZEROS_NO_CHANGE, L"4");
    wait_until([&] { return read_rows(dialog).front().new_name == L"IMG_.jpg"; });
    rows = read_rows(dialog);
    press(dialog, IDOK);
    message = answer_message();
    Sleep(50);
    still_open = IsWindow(dialog) && IsWindowVisible(dialog);
    press(dialog, IDCANCEL);
  });
  run(paths);
  helper.join();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].image, 5);
  EXPECT_EQ(rows[1].image, 5);
  EXPECT_NE(message.find(L"2 files are being renamed to the same name."), std::wstring::npos)
      << std::string(message.begin(), message.end());
  EXPECT_TRUE(still_open);
  EXPECT_EQ(names_on_disk(), (std::set<std::wstring>{L"IMG_0012.jpg", L"IMG_0013.jpg"}));
}

// Hangs under Wine after the check box is toggled; to be looked into.
TEST_F(MultiRenameDll, DISABLED_TypedTextRenamesAndTreatNumbersAsTextSwitchesTheRow) {
  const auto paths = make_files({L"photo 1.png", L"photo 2.png"});
  std::size_t buttons_before = 0, buttons_after = 0;
  std::vector<Row> rows;
  Helper helper([&] {
    HWND dialog = wait_for_dialog(dialog_caption);
    if (!dialog) return;
    buttons_before = part_controls(dialog, IDC_PART_BUTTON).size();
    check(dialog, IDC_NUMBERS_AS_TEXT);
    wait_until([&] { return part_controls(dialog, IDC_PART_BUTTON).size() != buttons_before; },
               std::chrono::seconds(5));
    buttons_after = part_controls(dialog, IDC_PART_BUTTON).size();
    SendDlgItemMessageW(dialog, IDC_NUMBERS_AS_TEXT, BM_SETCHECK, BST_UNCHECKED, 0);
    press(dialog, IDC_NUMBERS_AS_TEXT);
    wait_until([&] { return part_controls(dialog, IDC_PART_BUTTON).size() == buttons_before; });
    const auto edits = part_controls(dialog, IDC_PART_EDIT);
    if (edits.empty()) {
      press(dialog, IDCANCEL);
      return;
    }
    type_into(dialog, edits.front(), L"holiday ");
    rows = read_rows(dialog);
    press(dialog, IDOK);
  });
  run(paths);
  helper.join();
  EXPECT_EQ(buttons_before, 1u);
  EXPECT_EQ(buttons_after, 0u);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].new_name, L"holiday 1.png");
  EXPECT_EQ(names_on_disk(), (std::set<std::wstring>{L"holiday 1.png", L"holiday 2.png"}));
}

TEST_F(MultiRenameDll, CopyAndPasteNames) {
  const auto paths = make_files({L"a.txt", L"b.txt", L"c.txt"});
  std::wstring copied, copy_message, count_message;
  std::vector<Row> rows;
  Helper helper([&] {
    HWND dialog = wait_for_dialog(dialog_caption);
    if (!dialog) return;
    press(dialog, IDC_COPY_NAMES);
    copy_message = answer_message();
    copied = clipboard_text();
    set_clipboard(L"x\r\ny\r\n");
    press(dialog, IDC_PASTE_NAMES);
    count_message = answer_message();
    set_clipboard(L"x.doc\r\n\r\ny\r\nz\r\n");
    press(dialog, IDC_PASTE_NAMES);
    wait_until([&] { return read_rows(dialog)[0].new_name == L"x.txt"; });
    rows = read_rows(dialog);
    press(dialog, IDC_RESET);
    wait_until([&] { return read_rows(dialog)[0].new_name == L"a.txt"; });
    rows.push_back(read_rows(dialog)[0]);
    press(dialog, IDCANCEL);
  });
  run(paths);
  helper.join();
  EXPECT_EQ(copied, L"a.txt\nb.txt\nc.txt\n");
  EXPECT_EQ(copy_message, L"The filenames have been copied to the clipboard.");
  EXPECT_NE(count_message.find(L"Number of files to rename: 3"), std::wstring::npos);
  EXPECT_NE(count_message.find(L"Number of lines on clipboard: 2"), std::wstring::npos);
  ASSERT_EQ(rows.size(), 4u);
  // Extension changes are off: the pasted extension gives way to the file's own.
  EXPECT_EQ(rows[0].new_name, L"x.txt");
  EXPECT_EQ(rows[1].new_name, L"y.txt");
  EXPECT_EQ(rows[2].new_name, L"z.txt");
  EXPECT_EQ(rows[3].new_name, L"a.txt"); // after Reset
  EXPECT_EQ(names_on_disk(), (std::set<std::wstring>{L"a.txt", L"b.txt", L"c.txt"}));
}
