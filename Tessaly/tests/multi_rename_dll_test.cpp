// Tessaly.dll loaded by full path, as the extension loads it: run_multirename
// shows the Multi Rename dialog, a helper thread reads and drives it, and the
// files on disk are checked afterwards.
#include <windows.h>

#include <commctrl.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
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

// The helper threads find windows by these titles alone, so both must match what the library sets.
// A title that differs leaves wait_for_dialog without a window, and the test fails on its empty
// results.
constexpr const wchar_t *dialog_caption = L"Multi Rename";
constexpr const wchar_t *message_title = L"Norvales - Multi Rename";
// Relative to HKEY_CURRENT_USER wherever it is used below. The tests work on the real registry of
// the user who runs them, so sizes and Change Number choices stored there are lost to
// clear_own_values.
constexpr const wchar_t *settings_key = L"SOFTWARE\\Norvale Software\\Pelorin";

// One line of the names list as the user sees it. The defaulted comparison takes in the image, so
// comparing whole rows also checks the state shown: 1 for a changed name, 2 for an unchanged one,
// 5 for a duplicate and 7 for an invalid name.
struct Row {
  std::wstring old_name, new_name;
  int image = 0;
  bool operator==(const Row &) const = default;
};

// The messages are sent from the helper thread and block until the dialog's thread has answered.
// The text buffer can be passed as a plain pointer because the dialog runs in this same process.
// Once the dialog is gone GetDlgItem gives null, the count is 0 and the result is empty.
std::vector<Row> read_rows(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_NAMES_LIST);
  std::vector<Row> rows;
  const int count = int(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    Row row;
    for (int column = 0; column < 2; ++column) {
      // Room for 299 characters and the terminator; a longer name would be cut, not overrun the
      // buffer.
      wchar_t text[300] = {};
      LVITEMW item{};
      item.iSubItem = column;
      item.pszText = text;
      item.cchTextMax = 300;
      SendMessageW(list, LVM_GETITEMTEXTW, WPARAM(i), reinterpret_cast<LPARAM>(&item));
      (column == 0 ? row.old_name : row.new_name) = text;
    }
    // A list view keeps the state image index in bits 12 to 15 of the item state, so a state of
    // 0x2000 becomes image 2 after the shift.
    row.image = int(SendMessageW(list, LVM_GETITEMSTATE, WPARAM(i), LVIS_STATEIMAGEMASK) >> 12);
    rows.push_back(row);
  }
  return rows;
}

// The part edits share one control id, and so do the part buttons, so GetDlgItem would give a
// single one of them. This collects the whole group in the order the windows are enumerated, which
// the tests take as the order of the parts in the row.
std::vector<HWND> part_controls(HWND dialog, int id) {
  struct Search {
    int id;
    std::vector<HWND> found;
  } search{id, {}};
  // A lambda without captures converts to the plain callback the system wants, so its state
  // travels through the LPARAM. Pointing at a local is fine because EnumChildWindows returns after
  // the last callback.
  EnumChildWindows(
      dialog,
      [](HWND child, LPARAM data) -> BOOL {
        auto *s = reinterpret_cast<Search *>(data);
        if (GetDlgCtrlID(child) == s->id) s->found.push_back(child);
        // FALSE would end the enumeration, and controls after this one would be missed.
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The captions of the part buttons, one after another.
std::wstring button_captions(HWND dialog) {
  std::wstring captions;
  for (HWND button : part_controls(dialog, IDC_PART_BUTTON))
    captions += window_text(button);
  return captions;
}

// Types into a part edit box as the user would: the text, then EN_CHANGE.
void type_into(HWND dialog, HWND edit, const std::wstring &text) {
  // Both messages are sent, not posted, so the rows already reflect the text when this returns and
  // read_rows may follow at once. The edit's handle goes along in the LPARAM because the id alone
  // does not tell which part was typed into.
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_PART_EDIT, EN_CHANGE),
               reinterpret_cast<LPARAM>(edit));
}

// Posted, because a part button opens a modal dialog: a sent message would not return until that
// dialog had closed, and the helper thread is the one that has to close it.
void click_control(HWND dialog, HWND control) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), BN_CLICKED),
               reinterpret_cast<LPARAM>(control));
}

// Answers the message box of the library and gives its text.
std::wstring answer_message(int button = IDOK) {
  // A box that does not come yields a marker text instead of an endless wait, so the comparison in
  // the test fails with a readable reason.
  HWND box = wait_for_dialog(message_title);
  if (box == nullptr) return L"(no message)";
  std::wstring text;
  for (const auto &t : static_texts(box))
    text += t;
  // The texts are read before this press because the box's controls go with it. Waiting for the
  // box to vanish keeps the next search by the same title from finding this one again, as when
  // CopyAndPasteNames expects two boxes in a row.
  press(box, button);
  wait_until_gone(box);
  return text;
}

// CF_UNICODETEXT must end in a zero unit, hence the extra one: the text "kept" takes 5 units, 10
// bytes. The block has to be movable memory for SetClipboardData to take it.
void set_clipboard(const std::wstring &text) {
  if (!OpenClipboard(nullptr)) return;
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  std::memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(block);
  // After a successful call the system owns the block and it must not be freed here; on failure it
  // is still ours.
  if (!SetClipboardData(CF_UNICODETEXT, block)) GlobalFree(block);
  CloseClipboard();
}

// Empty when the clipboard cannot be opened or holds no text. The handle belongs to the clipboard,
// so the text is copied out before the unlock and the close.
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

// Sets a check box and clicks it, waiting until the dialog has handled the
// click (the row is rebuilt by then): sent, not posted, as no box opens.
void toggle(HWND dialog, int id, bool on) {
  // BM_SETCHECK changes the mark without telling the dialog, so the click notification has to be
  // sent separately, and after it, so that a handler reading the box finds the new state.
  SendDlgItemMessageW(dialog, id, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// How Rename ended: the dialog closed, or a message box came up (its text;
// it is answered and the dialog cancelled, so a failing test never hangs).
struct Finish {
  // True when the dialog went away by itself, false when it had to be cancelled. It can be true
  // together with a message, if the dialog closes after its box has been answered.
  bool closed = false;
  std::wstring message;
};

// Must be called on the helper thread while the dialog is open. On return the dialog has closed,
// or a box was answered and Cancel pressed; if neither a close nor a box came in time, both fields
// keep their defaults and the dialog is left as it is.
Finish rename_and_close(HWND dialog) {
  Finish finish;
  press(dialog, IDOK);
  HWND box = nullptr;
  // The condition also stores the box it finds. The dialog's own window is tested first, so a null
  // box afterwards means either that the dialog closed or that the wait ran out; the IsWindow call
  // below tells the two apart.
  wait_until([&] { return !IsWindow(dialog) || (box = find_dialog(message_title)) != nullptr; });
  if (box == nullptr) {
    finish.closed = !IsWindow(dialog);
    return finish;
  }
  for (const auto &t : static_texts(box))
    finish.message += t;
  press(box, IDOK);
  wait_until_gone(box);
  // Some messages may be followed by the dialog closing, others leave it open. A refused rename
  // therefore spends the full two seconds here before Cancel is pressed, once per round in a test
  // that loops over refused inputs.
  if (wait_until([&] { return !IsWindow(dialog); }, std::chrono::seconds(2))) {
    finish.closed = true;
    return finish;
  }
  press(dialog, IDCANCEL);
  wait_until_gone(dialog);
  return finish;
}

// The library's own values only: the extension's tests keep theirs under the
// same key and may run at the same time.
void clear_own_values() {
  // Deleting a value that does not exist only returns an error, which is ignored, so a fresh
  // profile works too. A test that makes the library store a further value needs its name added
  // here, or the value leaks into later tests.
  for (const wchar_t *name : {L"MultiRenameDlgWidth", L"MultiRenameDlgHeight",
                              L"NumberDlg LeadZeros", L"NumberDlg Start", L"NumberDlg NDigits"})
    RegDeleteKeyValueW(HKEY_CURRENT_USER, settings_key, name);
}

// With no type restriction and no buffers this asks for bare existence, so a value of an
// unexpected type counts as written too.
bool has_value(const wchar_t *name) {
  return RegGetValueW(HKEY_CURRENT_USER, settings_key, name, RRF_RT_ANY, nullptr, nullptr,
                      nullptr) == ERROR_SUCCESS;
}

// run() blocks the test's thread until the dialog closes, so a Helper that drives the dialog must
// be started before it and joined after it. Results the helper writes into captured locals are
// read only after the join. Each test gets its own folder and its own load of the library.
class MultiRenameDll : public ::testing::Test {
protected:
  void SetUp() override {
    // Cleared at the start, not at the end, so a test that stopped halfway cannot pass its
    // remembered choices or dialog size on to the next one.
    clear_own_values();
    const fs::path dll = test_support::binary_folder() / "Tessaly.dll";
    // The first flag needs a full path. Together they limit the search for the library's own
    // dependencies to its folder and the system folder, leaving out the current directory and
    // PATH.
    module_ = LoadLibraryExW(dll.wstring().c_str(), nullptr,
                             LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    // A fatal failure here makes the framework skip the test body, yet TearDown still runs, which
    // is why it checks module_ first.
    ASSERT_NE(module_, nullptr);
    // The step through void * avoids warnings about casts between unlike function pointer types.
    // Nothing checks the signature at run time, so RunMultirename must agree with the export in
    // calling convention and parameters.
    run_ = reinterpret_cast<RunMultirename>(
        reinterpret_cast<void *>(GetProcAddress(module_, "run_multirename")));
    ASSERT_NE(run_, nullptr);
  }
  void TearDown() override {
    // Null when loading failed, or when the test has already freed the library itself; freeing it
    // again would be one release too many.
    if (module_) FreeLibrary(module_);
  }

  // Builds the path without touching the disk, so it also serves for names that exist only after a
  // rename and for names too long to be created.
  std::wstring path_of(const std::wstring &name) const {
    return platform::as_wide(folder_.windows_path(platform::from_wide(name)));
  }
  // The paths come back in the order of the names given, unsorted. Tests compare rows by position
  // and depend on that order.
  std::vector<std::wstring> make_files(const std::vector<std::wstring> &names) {
    std::vector<std::wstring> paths;
    for (const auto &name : names) {
      folder_.write_file(platform::from_wide(name), "x");
      paths.push_back(path_of(name));
    }
    return paths;
  }
  // The pointers borrow from `paths`, which outlives the call because run_ returns after the
  // dialog has closed. The owner window is null, so the dialog has no parent.
  void run(const std::vector<std::wstring> &paths) {
    std::vector<const wchar_t *> pointers;
    for (const auto &p : paths)
      pointers.push_back(p.c_str());
    run_(nullptr, std::int32_t(pointers.size()), pointers.data());
  }
  // Lists the top level only, files and folders alike. A set makes the order of the directory
  // listing irrelevant, and the exact comparison of names is what shows a rename that changes
  // letter case only.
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

// Nine names, IMG_0012.jpg to IMG_0020.jpg. Renumbered from 1 with three digits they become
// IMG_001.jpg to IMG_009.jpg, so no target coincides with a source.
std::vector<std::wstring> img_names() {
  std::vector<std::wstring> names;
  for (int n = 12; n <= 20; ++n)
    names.push_back(L"IMG_00" + std::to_wstring(n) + L".jpg");
  return names;
}

// Opens the Change Number dialog of the first number part and answers it.
void renumber(HWND dialog, int number_radio, const wchar_t *start, int zeros_radio,
              const wchar_t *digits) {
  // An ASSERT that fails in here leaves just this function; the calling helper goes on to its own
  // waits. The first button must belong to a number part, or the dialog awaited below does not
  // open.
  const auto buttons = part_controls(dialog, IDC_PART_BUTTON);
  ASSERT_FALSE(buttons.empty());
  click_control(dialog, buttons.front());
  HWND number = wait_for_dialog(L"Change Number");
  ASSERT_NE(number, nullptr);
  // CheckRadioButton moves the mark within the id range but sends the dialog no click, so press
  // follows with the same radio to let the dialog react to the choice.
  CheckRadioButton(number, IDC_NUMBER_NO_CHANGE, IDC_NUMBER_RENUMBER, number_radio);
  press(number, number_radio);
  CheckRadioButton(number, IDC_ZEROS_NO_CHANGE, IDC_ZEROS_MAKE, zeros_radio);
  press(number, zeros_radio);
  // The texts go in after the radio clicks, so that nothing the dialog does to its edits in
  // response to a click can replace them.
  SetDlgItemTextW(number, IDC_NUMBER_START, start);
  SetDlgItemTextW(number, IDC_NUMBER_DIGITS, digits);
  press(number, IDOK);
  // Change Number being gone does not yet mean that the rows behind it are rebuilt. Callers wait
  // for the expected new name before they read or rename.
  wait_until_gone(number);
}

} // namespace

TEST_F(MultiRenameDll, CancelShowsTheNamesAndRenamesNothing) {
  const auto paths = make_files({L"b.txt", L"a.txt"});
  std::vector<Row> rows;
  Helper helper([&] {
    HWND dialog = wait_for_dialog(dialog_caption);
    if (!dialog) return;
    // The window can be found before its list is filled, so the rows are awaited by their count.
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

// The extension frees the library after each dialog, and the host's thread
// lives on: nothing of the dialog may keep the library loaded on it.
TEST_F(MultiRenameDll, TheLibraryUnloadsAfterItsDialogHasClosed) {
  const auto paths = make_files(img_names());
  Helper helper([&] {
    HWND dialog = wait_for_dialog(dialog_caption);
    if (!dialog) return;
    // Waiting for the nine rows makes sure a fully built dialog is closed here, not one still
    // being set up.
    wait_until([&] { return read_rows(dialog).size() == 9; });
    press(dialog, IDCANCEL);
  });
  run(paths);
  helper.join();
  const fs::path dll = test_support::binary_folder() / "Tessaly.dll";
  // This gives back the one reference SetUp took. Clearing module_ afterwards keeps TearDown from
  // freeing the library a second time.
  FreeLibrary(module_);
  module_ = nullptr;
  // GetModuleHandleW does not add a reference, so the question itself cannot keep the library
  // loaded. Null means the last reference is gone.
  EXPECT_EQ(GetModuleHandleW(dll.wstring().c_str()), nullptr);
}

// The first case passes a count of 3 with no array at all and expects no rows; the second passes
// two entries, of which the null one is skipped, and expects one row.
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
    // A count neither case expects, so a dialog that did not open fails the check instead of
    // passing as an empty list.
    std::size_t seen = 99;
    Helper helper([&] {
      HWND dialog = wait_for_dialog(dialog_caption);
      if (!dialog) return;
      // A fixed pause, because an empty list cannot be waited for: a list not yet filled looks
      // just the same.
      Sleep(100);
      seen = read_rows(dialog).size();
      press(dialog, IDCANCEL);
      // Without this the next round's search by title could find the dialog that is still closing.
      wait_until_gone(dialog);
    });
    const wchar_t *array[] = {nullptr, paths[0].c_str()};
    run_(nullptr, c.count, c.null_array ? nullptr : array);
    helper.join();
    EXPECT_EQ(seen, c.rows) << c.name;
  }
}

// Renumbering from 1 with three digits turns 12 into 001 and 20 into 009: the new number follows
// the row's position, not the old number. The exact set of names on disk afterwards also proves
// that no old name was left behind.
TEST_F(MultiRenameDll, NumberPartRenumbersTheFilesOnDisk) {
  const auto paths = make_files(img_names());
  std::vector<Row> rows;
  Finish finish;
  Helper helper([&] {
    HWND dialog = wait_for_dialog(dialog_caption);
    if (!dialog) return;
    renumber(dialog, IDC_NUMBER_RENUMBER, L"1", IDC_ZEROS_MAKE, L"3");
    wait_until([&] { return read_rows(dialog).front().new_name == L"IMG_001.jpg"; });
    rows = read_rows(dialog);
    finish = rename_and_close(dialog);
  });
  run(paths);
  helper.join();
  EXPECT_TRUE(finish.closed) << finish.message;
  ASSERT_EQ(rows.size(), 9u);
  EXPECT_EQ(rows[0], (Row{L"IMG_0012.jpg", L"IMG_001.jpg", 1}));
  EXPECT_EQ(rows[8], (Row{L"IMG_0020.jpg", L"IMG_009.jpg", 1}));
  std::set<std::wstring> expected;
  for (int n = 1; n <= 9; ++n)
    expected.insert(L"IMG_00" + std::to_wstring(n) + L".jpg");
  EXPECT_EQ(names_on_disk(), expected);
  // The choices are remembered for the next Change Number dialog.
  DWORD digits = 0, size = sizeof(digits);
  EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, settings_key, L"NumberDlg NDigits", RRF_RT_REG_DWORD,
                         nullptr, &digits, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(digits, 3u);
}

// Clearing the number part leaves IMG_.jpg for both files, so both rows show the duplicate image
// and Rename has to refuse with the dialog still open.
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
    // Gives the dialog time to close, should it be about to, before the check that it stayed open.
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

TEST_F(MultiRenameDll, TypedTextRenamesAndTreatNumbersAsTextSwitchesTheRow) {
  const auto paths = make_files({L"photo 1.png", L"photo 2.png"});
  std::wstring buttons_before, buttons_as_text, buttons_after;
  std::vector<Row> rows;
  Finish finish;
  Helper helper([&] {
    HWND dialog = wait_for_dialog(dialog_caption);
    if (!dialog) return;
    buttons_before = button_captions(dialog);
    toggle(dialog, IDC_NUMBERS_AS_TEXT, true);
    buttons_as_text = button_captions(dialog);
    toggle(dialog, IDC_NUMBERS_AS_TEXT, false);
    buttons_after = button_captions(dialog);
    // Looked up after the toggles, since those rebuild the row and with it the edit controls;
    // handles taken earlier would be stale.
    const auto edits = part_controls(dialog, IDC_PART_EDIT);
    // The first edit holds "photo " with its space, so the typed text brings its own: "holiday "
    // followed by the number 1 gives "holiday 1.png".
    if (!edits.empty()) type_into(dialog, edits.front(), L"holiday ");
    rows = read_rows(dialog);
    finish = rename_and_close(dialog);
  });
  run(paths);
  helper.join();
  // "photo #" as a number part; as text the differing digit is a wild part.
  EXPECT_EQ(buttons_before, L"\uFF03");
  EXPECT_EQ(buttons_as_text, L"\u2731");
  EXPECT_EQ(buttons_after, L"\uFF03");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (Row{L"photo 1.png", L"holiday 1.png", 1}));
  EXPECT_EQ(rows[1], (Row{L"photo 2.png", L"holiday 2.png", 1}));
  EXPECT_TRUE(finish.closed) << finish.message;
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
    // Two lines for three files. The line break at the end does not count as a third, empty line,
    // as the message's count of 2 shows.
    set_clipboard(L"x\r\ny\r\n");
    press(dialog, IDC_PASTE_NAMES);
    count_message = answer_message();
    // The blank line is skipped, which leaves x.doc, y and z: just enough for the three files.
    set_clipboard(L"x.doc\r\n\r\ny\r\nz\r\n");
    press(dialog, IDC_PASTE_NAMES);
    wait_until([&] { return read_rows(dialog)[0].new_name == L"x.txt"; });
    rows = read_rows(dialog);
    press(dialog, IDC_RESET);
    wait_until([&] { return read_rows(dialog)[0].new_name == L"a.txt"; });
    // Adds a fourth entry, the first row as it stands after Reset, next to the three pasted ones.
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

namespace {

// Creates the key if it is not there. The size is in 96 DPI units, not in the pixels of the
// current screen; the 144 DPI case below shows the difference.
void store_size(DWORD width, DWORD height) {
  RegSetKeyValueW(HKEY_CURRENT_USER, settings_key, L"MultiRenameDlgWidth", REG_DWORD, &width,
                  sizeof(width));
  RegSetKeyValueW(HKEY_CURRENT_USER, settings_key, L"MultiRenameDlgHeight", REG_DWORD, &height,
                  sizeof(height));
}

// A value that is missing leaves its side at 0, which no open dialog would have stored.
SIZE stored_size() {
  DWORD width = 0, height = 0, size = sizeof(DWORD);
  RegGetValueW(HKEY_CURRENT_USER, settings_key, L"MultiRenameDlgWidth", RRF_RT_REG_DWORD, nullptr,
               &width, &size);
  // RegGetValueW writes the number of bytes back into `size`, so it is set again before the next
  // call.
  size = sizeof(DWORD);
  RegGetValueW(HKEY_CURRENT_USER, settings_key, L"MultiRenameDlgHeight", RRF_RT_REG_DWORD, nullptr,
               &height, &size);
  return {LONG(width), LONG(height)};
}

// The outer rectangle, frame included, in pixels; control_rect measures inside the client area
// instead, so the two are not directly comparable.
SIZE window_size(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

// A control's rectangle in the dialog's client coordinates.
RECT control_rect(HWND dialog, int id) {
  RECT rect{};
  GetWindowRect(GetDlgItem(dialog, id), &rect);
  // From screen to client coordinates. A count of 2 treats the rectangle as its two corner points
  // and converts both.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&rect), 2);
  return rect;
}

// The framework's own templates would not find this operator, because SIZE belongs to the global
// namespace and this sits in an unnamed one. The sizes are therefore compared inside EXPECT_TRUE
// and printed by hand.
bool operator==(const SIZE &a, const SIZE &b) {
  return a.cx == b.cx && a.cy == b.cy;
}

} // namespace

// The stored size does not depend on the screen's scaling. Stored as 600 x 400, the dialog opens
// at that size at 96 DPI, grows to 900 x 600 at 144 DPI, and is stored on closing as 900 * 96 /
// 144 = 600 by 600 * 96 / 144 = 400.
TEST_F(MultiRenameDll, TheDialogSizeIsStoredAndRestoredAt96And144Dpi) {
  const auto paths = make_files({L"a.txt", L"b.txt"});
  struct Case {
    const char *name;
    DWORD stored_width, stored_height; // 0: nothing stored
    UINT dpi;                          // sent by hand after opening (Wine reports 96)
    SIZE opened;                       // {0, 0}: the template's size
    SIZE stored_after;                 // {0, 0}: the size it opened at
  };
  const Case cases[] = {
      {"nothing stored", 0, 0, 96, {0, 0}, {0, 0}},
      {"stored at 96 DPI", 600, 400, 96, {600, 400}, {600, 400}},
      {"a stored width of 0 is ignored", 0, 400, 96, {0, 0}, {0, 0}},
      {"closed at 144 DPI with 900 x 600 pixels", 600, 400, 144, {600, 400}, {600, 400}},
      {"larger than the screen", 30000, 30000, 96, {-1, -1}, {0, 0}},
  };
  // Taken from the first case, which stores nothing; the case with a stored width of 0 is then
  // compared with it. The order of the cases matters for that reason.
  SIZE template_size{};
  for (const auto &c : cases) {
    clear_own_values();
    // The height decides whether something is stored, so the pair 0 x 400 does reach the registry
    // and tests that a zero width makes the dialog ignore both values.
    if (c.stored_height != 0) store_size(c.stored_width, c.stored_height);
    SIZE opened{}, at_close{};
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    Helper helper([&] {
      HWND dialog = wait_for_dialog(dialog_caption);
      if (!dialog) return;
      opened = window_size(dialog);
      if (c.dpi != 96) {
        // The rectangle Windows would suggest with this message: 600 x 400 at 144 DPI becomes 900
        // x 600. Sent, so the dialog has taken the new size when at_close is read.
        RECT suggested{0, 0, LONG(opened.cx * c.dpi / 96), LONG(opened.cy * c.dpi / 96)};
        SendMessageW(dialog, WM_DPICHANGED, MAKEWPARAM(c.dpi, c.dpi),
                     reinterpret_cast<LPARAM>(&suggested));
      }
      at_close = window_size(dialog);
      press(dialog, IDCANCEL);
      wait_until_gone(dialog);
    });
    run(paths);
    helper.join();
    // The width of the expected size also serves as a marker: 0 asks for the template's size, -1
    // for no more than the work area, and other values are exact.
    if (c.opened.cx == 0) {
      if (template_size.cx == 0) template_size = opened;
      EXPECT_TRUE(opened == template_size) << c.name << ": " << opened.cx << " x " << opened.cy;
    } else if (c.opened.cx == -1) {
      EXPECT_LE(opened.cx, work.right - work.left) << c.name;
      EXPECT_LE(opened.cy, work.bottom - work.top) << c.name;
    } else {
      EXPECT_TRUE(opened == c.opened) << c.name << ": " << opened.cx << " x " << opened.cy;
    }
    EXPECT_EQ(at_close.cx, LONG(opened.cx * c.dpi / 96)) << c.name;
    // For the dialog stored larger than the screen this expects the reduced size it opened at, so
    // the 30000 must have been replaced on closing.
    const SIZE expected = c.stored_after.cx == 0 ? opened : c.stored_after;
    const SIZE stored = stored_size();
    EXPECT_TRUE(stored == expected) << c.name << ": " << stored.cx << " x " << stored.cy;
  }
}

TEST_F(MultiRenameDll, WideningTheDialogMovesItsAnchoredControls) {
  const auto paths = make_files({L"a.txt", L"b.txt"});
  // The rectangles are indexed like `ids`: 0 is Rename, 1 Cancel, 2 the names list and 3 Reset.
  RECT before[4]{}, after[4]{};
  RECT client_before{}, client_after{}, rename_at_open{};
  const int ids[4] = {IDOK, IDCANCEL, IDC_NAMES_LIST, IDC_RESET};
  Helper helper([&] {
    HWND dialog = wait_for_dialog(dialog_caption);
    if (!dialog) return;
    rename_at_open = control_rect(dialog, IDOK);
    // A first relayout centres the Reset group exactly (the template only nearly).
    SIZE size = window_size(dialog);
    // One pixel taller is enough to force a relayout. The width stays the same, so the later check
    // can show that Rename did not move sideways and moved down by exactly that pixel.
    SetWindowPos(dialog, nullptr, 0, 0, size.cx, size.cy + 1,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    size = window_size(dialog);
    GetClientRect(dialog, &client_before);
    for (int i = 0; i < 4; ++i)
      before[i] = control_rect(dialog, ids[i]);
    // The call returns after the dialog's thread has handled the new size, so the controls can be
    // measured straight away.
    SetWindowPos(dialog, nullptr, 0, 0, size.cx + 100, size.cy + 40,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    GetClientRect(dialog, &client_after);
    for (int i = 0; i < 4; ++i)
      after[i] = control_rect(dialog, ids[i]);
    press(dialog, IDCANCEL);
    wait_until_gone(dialog);
  });
  run(paths);
  helper.join();
  // The offsets below make sense only if the client area grew by exactly 100 and 40; a dialog held
  // back by a size limit stops the test here.
  ASSERT_EQ(client_after.right - client_before.right, 100);
  ASSERT_EQ(client_after.bottom - client_before.bottom, 40);
  // A relayout at the same width leaves Rename where the template put it:
  // its distance is to the client area's corner, not the frame's.
  EXPECT_EQ(before[0].right, rename_at_open.right);
  EXPECT_EQ(before[0].bottom - rename_at_open.bottom, 1);
  // Rename and Cancel keep their distance to the client area's corner.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(after[i].left - before[i].left, 100) << ids[i];
    EXPECT_EQ(after[i].top - before[i].top, 40) << ids[i];
    EXPECT_EQ(after[i].right - after[i].left, before[i].right - before[i].left) << ids[i];
  }
  // The list grows with the dialog; the Reset group stays centred.
  EXPECT_EQ(after[2].right - before[2].right, 100);
  EXPECT_EQ(after[2].bottom - before[2].bottom, 40);
  EXPECT_EQ(after[2].left, before[2].left);
  // Centred means that half of the added width ends up on its left: 100 / 2 = 50. Its top does not
  // follow the added height.
  EXPECT_EQ(after[3].left - before[3].left, 50);
  EXPECT_EQ(after[3].top, before[3].top);
}

namespace {

std::vector<std::wstring> edit_texts(HWND dialog) {
  std::vector<std::wstring> texts;
  for (HWND edit : part_controls(dialog, IDC_PART_EDIT))
    texts.push_back(window_text(edit));
  return texts;
}

// Finds an edit by its present text, the first one if several match, and null if none does. Look
// it up again after a toggle, because the rebuilt row has new controls.
HWND edit_holding(HWND dialog, const std::wstring &text) {
  for (HWND edit : part_controls(dialog, IDC_PART_EDIT))
    if (window_text(edit) == text) return edit;
  return nullptr;
}

// The rows are those read before Rename was pressed; `finish` tells how that press ended.
struct TypedRun {
  std::vector<Row> rows;
  Finish finish;
};

// The tip the names list asks the dialog for over a row.
std::wstring row_tip(HWND dialog, int row) {
  // The notification is built by hand and sent as if from the list, so no mouse has to hover over
  // the row. The dialog writes into this buffer; an unanswered request leaves it empty.
  wchar_t text[1024] = {};
  NMLVGETINFOTIPW tip{};
  tip.hdr.hwndFrom = GetDlgItem(dialog, IDC_NAMES_LIST);
  tip.hdr.idFrom = IDC_NAMES_LIST;
  tip.hdr.code = LVN_GETINFOTIPW;
  tip.dwFlags = LVGIT_UNFOLDED;
  tip.pszText = text;
  tip.cchTextMax = 1024;
  tip.iItem = row;
  SendMessageW(dialog, WM_NOTIFY, IDC_NAMES_LIST, reinterpret_cast<LPARAM>(&tip));
  return text;
}

// Runs the dialog (`run` shows it), types into the part edit box that holds
// `part`, reads the rows (and lets `look` see the dialog) and presses Rename.
template <typename Run>
TypedRun type_and_rename(Run &&run, const std::wstring &part, const std::wstring &typed,
                         const std::function<void(HWND)> &look = {}) {
  TypedRun result;
  Helper helper([&] {
    HWND dialog = wait_for_dialog(dialog_caption);
    if (!dialog) return;
    // When no edit holds `part` nothing is typed and the run goes on with the names as they are,
    // so the caller's check of the rows reports it instead of the helper hanging.
    if (HWND edit = edit_holding(dialog, part)) type_into(dialog, edit, typed);
    result.rows = read_rows(dialog);
    // Called before Rename, as the dialog may be gone afterwards.
    if (look) look(dialog);
    result.finish = rename_and_close(dialog);
  });
  run();
  helper.join();
  return result;
}

} // namespace

TEST_F(MultiRenameDll, AllowExtensionChangesPutsTheExtensionIntoTheRow) {
  const auto paths = make_files({L"note 1.txt", L"note 2.txt"});
  std::vector<std::wstring> without, with;
  std::vector<Row> rows;
  bool box_checked_again = false;
  Finish finish;
  Helper helper([&] {
    HWND dialog = wait_for_dialog(dialog_caption);
    if (!dialog) return;
    without = edit_texts(dialog);
    toggle(dialog, IDC_ALLOW_EXTENSION, true);
    with = edit_texts(dialog);
    if (HWND extension = edit_holding(dialog, L".txt")) type_into(dialog, extension, L".md");
    rows = read_rows(dialog);
    finish = rename_and_close(dialog);
    // The box keeps its state for the next dialog while the library stays loaded.
    HWND next = wait_for_dialog(dialog_caption);
    if (!next) return;
    box_checked_again = IsDlgButtonChecked(next, IDC_ALLOW_EXTENSION) == BST_CHECKED;
    press(next, IDCANCEL);
  });
  run(paths);
  // One helper serves both calls. The second dialog is given the names the first one should have
  // produced, and the library stays loaded in between, which the remembered check box depends on.
  run({path_of(L"note 1.md"), path_of(L"note 2.md")});
  helper.join();
  // One edit lies on either side of the number. The second is empty while the extension is kept
  // out of the row and holds .txt once it is let in.
  EXPECT_EQ(without, (std::vector<std::wstring>{L"note ", L""}));
  EXPECT_EQ(with, (std::vector<std::wstring>{L"note ", L".txt"}));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].new_name, L"note 1.md");
  EXPECT_TRUE(finish.closed) << finish.message;
  EXPECT_EQ(names_on_disk(), (std::set<std::wstring>{L"note 1.md", L"note 2.md"}));
  EXPECT_TRUE(box_checked_again);
}

TEST_F(MultiRenameDll, AReadOnlyFileIsRenamedAndStaysReadOnly) {
  const auto paths = make_files({L"IMG_0012.jpg", L"IMG_0013.jpg"});
  ASSERT_TRUE(SetFileAttributesW(paths[1].c_str(), FILE_ATTRIBUTE_READONLY));
  Finish finish;
  Helper helper([&] {
    HWND dialog = wait_for_dialog(dialog_caption);
    if (!dialog) return;
    renumber(dialog, IDC_NUMBER_RENUMBER, L"1", IDC_ZEROS_MAKE, L"3");
    wait_until([&] { return read_rows(dialog).back().new_name == L"IMG_002.jpg"; });
    finish = rename_and_close(dialog);
  });
  run(paths);
  helper.join();
  EXPECT_TRUE(finish.closed) << finish.message;
  EXPECT_EQ(names_on_disk(), (std::set<std::wstring>{L"IMG_001.jpg", L"IMG_002.jpg"}));
  const std::wstring renamed = path_of(L"IMG_002.jpg");
  // A missing file would give a value with all bits set and pass this test; that the file is there
  // is shown by the check of the names above.
  EXPECT_NE(GetFileAttributesW(renamed.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  // Read-only files cannot be deleted, so the attribute is removed before the temporary folder is
  // cleaned up.
  SetFileAttributesW(renamed.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// IMG_0012.jpg moves to IMG_001.jpg, then IMG_0013.jpg meets the foreign IMG_002.jpg and stays.
// adopt_done_renames takes the first entry over; for the second it finds the new name on disk but
// the old one as well, and so leaves it alone.
TEST_F(MultiRenameDll, AFailedMoveKeepsTheDialogOpenAndWhatWasMovedStaysMoved) {
  const auto paths = make_files({L"IMG_0012.jpg", L"IMG_0013.jpg"});
  Finish finish;
  std::vector<Row> rows_after;
  bool open_after = false;
  Helper helper([&] {
    HWND dialog = wait_for_dialog(dialog_caption);
    if (!dialog) return;
    renumber(dialog, IDC_NUMBER_RENUMBER, L"1", IDC_ZEROS_MAKE, L"3");
    wait_until([&] { return read_rows(dialog).back().new_name == L"IMG_002.jpg"; });
    // Another program takes the second target after the names were checked.
    folder_.write_file(u"IMG_002.jpg", "taken");
    press(dialog, IDOK);
    finish.message = answer_message();
    open_after = IsWindow(dialog) && IsWindowVisible(dialog);
    rows_after = read_rows(dialog);
    press(dialog, IDCANCEL);
    wait_until_gone(dialog);
  });
  run(paths);
  helper.join();
  EXPECT_TRUE(open_after);
  EXPECT_NE(finish.message.find(L"Not every file could be renamed"), std::wstring::npos)
      << finish.message;
  EXPECT_EQ(names_on_disk(),
            (std::set<std::wstring>{L"IMG_001.jpg", L"IMG_0013.jpg", L"IMG_002.jpg"}));
  // The content shows that the other program's file was not overwritten, which the name alone
  // could not.
  std::ifstream taken(folder_.path() / "IMG_002.jpg", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(taken), {}), "taken");
  // The row of the moved file now shows the name it has on disk.
  ASSERT_EQ(rows_after.size(), 2u);
  EXPECT_EQ(rows_after[0].old_name, L"IMG_001.jpg");
  EXPECT_EQ(rows_after[1].old_name, L"IMG_0013.jpg");
}

namespace {

// The pop-up menu this process is tracking, or null.
HWND tracked_menu() {
  HWND found = nullptr;
  wait_until([&] {
    // #32768 is the window class of system menus. The window can exist shortly before it is shown,
    // so visibility is awaited too.
    found = FindWindowW(L"#32768", nullptr);
    return found != nullptr && IsWindowVisible(found);
  });
  return found;
}

// Opens the names list's menu from the keyboard, reads its item texts and
// picks the item whose access key is `key`.
std::vector<std::wstring> pick_from_names_menu(HWND dialog, wchar_t key) {
  HWND list = GetDlgItem(dialog, IDC_NAMES_LIST);
  // Posted, because the menu runs its own message loop and a sent message would not return until
  // it closed. The coordinates -1, -1 are how the system marks a menu opened from the keyboard.
  PostMessageW(dialog, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), MAKELPARAM(-1, -1));
  std::vector<std::wstring> texts;
  HWND menu_window = tracked_menu();
  if (menu_window == nullptr) return texts;
  HMENU menu = reinterpret_cast<HMENU>(SendMessageW(menu_window, MN_GETHMENU, 0, 0));
  for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
    wchar_t text[128] = {};
    // Separators have no text and are left out, so positions in the result count named items only.
    if (GetMenuStringW(menu, UINT(i), text, 128, MF_BYPOSITION) > 0) texts.push_back(text);
  }
  PostMessageW(menu_window, WM_CHAR, key, 0);
  // The menu being hidden does not prove that its command has run; callers wait for the effect,
  // such as the message box.
  wait_until([&] { return !IsWindowVisible(menu_window); });
  return texts;
}

// The mask limits the change to the selection, leaving the row's state image alone. Rows already
// selected stay selected.
void select_row(HWND dialog, int row) {
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED;
  item.state = LVIS_SELECTED;
  SendDlgItemMessageW(dialog, IDC_NAMES_LIST, LVM_SETITEMSTATE, WPARAM(row),
                      reinterpret_cast<LPARAM>(&item));
}

} // namespace

TEST_F(MultiRenameDll, CopyNamesFromTheListMenuCopiesTheSelectedRowsOnly) {
  const auto paths = make_files({L"a.txt", L"b.txt"});
  std::vector<std::wstring> none_texts, one_texts;
  std::wstring none_message, none_clipboard, one_message, one_clipboard;
  Helper helper([&] {
    HWND dialog = wait_for_dialog(dialog_caption);
    if (!dialog) return;
    // A marker text: if it is still on the clipboard afterwards, nothing was copied.
    set_clipboard(L"kept");
    none_texts = pick_from_names_menu(dialog, L'c');
    // No row is selected: nothing is copied and no message comes.
    Sleep(300);
    HWND box = find_dialog(message_title);
    none_message = box ? answer_message() : L"";
    none_clipboard = clipboard_text();
    select_row(dialog, 1);
    one_texts = pick_from_names_menu(dialog, L'c');
    one_message = answer_message();
    one_clipboard = clipboard_text();
    press(dialog, IDCANCEL);
  });
  run(paths);
  helper.join();
  EXPECT_EQ(none_texts, (std::vector<std::wstring>{L"&Copy Names", L"&Paste Names", L"&Reset Names",
                                                   L"Remove Files From List", L"Select &All",
                                                   L"&Invert Selection"}));
  EXPECT_EQ(none_message, L"");
  EXPECT_EQ(none_clipboard, L"kept");
  // Guards the index 3 used below.
  ASSERT_GE(one_texts.size(), 4u);
  EXPECT_EQ(one_texts[0], L"&Copy Name");
  EXPECT_EQ(one_texts[3], L"Remove File From List");
  EXPECT_EQ(one_message, L"The filenames have been copied to the clipboard.");
  EXPECT_EQ(one_clipboard, L"b.txt\n");
}

// Wine's shell move would turn a rename of a folder that changes only letter
// case into a merge that deletes the folder: there each entry is renamed on
// its own, and the folders keep what they hold.
TEST_F(MultiRenameDll, FoldersRenamedInLetterCaseOnlyKeepTheirContents) {
  // With one move per entry, alpha 1 first becomes ALPHA 1.tessaly-0 and then ALPHA 1. The two
  // files hold different texts, so a lost, merged or swapped folder would show.
  folder_.make_folder(u"alpha 1");
  folder_.make_folder(u"alpha 2");
  folder_.write_file(u"alpha 1/inside.txt", "one");
  folder_.write_file(u"alpha 2/inside.txt", "two");
  const auto [rows, finish] = type_and_rename(
      [&] {
        run({path_of(L"alpha 1"), path_of(L"alpha 2")});
      },
      L"alpha ", L"ALPHA ");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (Row{L"alpha 1", L"ALPHA 1", 1}));
  EXPECT_TRUE(finish.closed) << finish.message;
  EXPECT_EQ(names_on_disk(), (std::set<std::wstring>{L"ALPHA 1", L"ALPHA 2"}));
  for (const auto &[name, text] : {std::pair{"ALPHA 1", "one"}, std::pair{"ALPHA 2", "two"}}) {
    std::ifstream inside(folder_.path() / name / "inside.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(inside), {}), text) << name;
  }
}

TEST_F(MultiRenameDll, ChangeNumberWritesOnlyTheChoicesThatChanged) {
  const auto paths = make_files(img_names());
  // Starts as true, the failing value, so a helper that gives up early cannot make the test pass;
  // start_written does the same.
  bool unchanged_wrote = true;
  DWORD zeros = 0, digits = 0, start = 0;
  bool start_written = true;
  Helper helper([&] {
    HWND dialog = wait_for_dialog(dialog_caption);
    if (!dialog) return;
    const auto buttons = part_controls(dialog, IDC_PART_BUTTON);
    if (buttons.empty()) return;
    click_control(dialog, buttons.front());
    HWND number = wait_for_dialog(L"Change Number");
    if (!number) return;
    // OK on the untouched dialog: its choices equal those it opened with, so none of the three
    // values may appear in the registry.
    press(number, IDOK);
    wait_until_gone(number);
    unchanged_wrote = has_value(L"NumberDlg LeadZeros") || has_value(L"NumberDlg Start") ||
                      has_value(L"NumberDlg NDigits");
    // The zeros choice and the digits (4 to 6) differ from the defaults and are written; the start
    // stays at its default of 1 and is not.
    renumber(dialog, IDC_NUMBER_NO_CHANGE, L"1", IDC_ZEROS_MAKE, L"6");
    DWORD size = sizeof(DWORD);
    RegGetValueW(HKEY_CURRENT_USER, settings_key, L"NumberDlg LeadZeros", RRF_RT_REG_DWORD, nullptr,
                 &zeros, &size);
    size = sizeof(DWORD);
    RegGetValueW(HKEY_CURRENT_USER, settings_key, L"NumberDlg NDigits", RRF_RT_REG_DWORD, nullptr,
                 &digits, &size);
    size = sizeof(DWORD);
    start_written = RegGetValueW(HKEY_CURRENT_USER, settings_key, L"NumberDlg Start",
                                 RRF_RT_REG_DWORD, nullptr, &start, &size) == ERROR_SUCCESS;
    press(dialog, IDCANCEL);
  });
  run(paths);
  helper.join();
  EXPECT_FALSE(unchanged_wrote);
  EXPECT_EQ(zeros, 1u);
  EXPECT_EQ(digits, 6u);
  EXPECT_FALSE(start_written);
}

namespace {

// Equality and printing let the test compare a whole menu at once and show it readably on failure;
// the framework finds PrintTo by itself.
struct MenuItem {
  std::wstring text;
  bool enabled;
  bool operator==(const MenuItem &) const = default;
  friend void PrintTo(const MenuItem &item, std::ostream *out) {
    *out << std::string(item.text.begin(), item.text.end()) << (item.enabled ? "" : " (disabled)");
  }
};

// Opens a part button's quick menu from the keyboard, reads its items and,
// unless `choose_last` is false, picks its last item (arrow up, Enter).
std::vector<MenuItem> part_menu_items(HWND dialog, HWND button, bool choose_last) {
  PostMessageW(dialog, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(button), MAKELPARAM(-1, -1));
  std::vector<MenuItem> items;
  HWND menu_window = tracked_menu();
  if (menu_window == nullptr) return items;
  HMENU menu = reinterpret_cast<HMENU>(SendMessageW(menu_window, MN_GETHMENU, 0, 0));
  for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
    wchar_t text[128] = {};
    // Unlike in the names menu, separators are kept, with an empty text, so an index here is the
    // position in the menu.
    GetMenuStringW(menu, UINT(i), text, 128, MF_BYPOSITION);
    const UINT state = GetMenuState(menu, UINT(i), MF_BYPOSITION);
    // A separator is never chosen; some systems report it grayed.
    items.push_back({text, (state & MF_SEPARATOR) != 0 || (state & MF_GRAYED) == 0});
  }
  if (choose_last) {
    PostMessageW(menu_window, WM_KEYDOWN, VK_UP, 0);
    PostMessageW(menu_window, WM_KEYDOWN, VK_RETURN, 0);
  } else {
    // Escape closes the menu without a choice, leaving the part as it is.
    PostMessageW(menu_window, WM_KEYDOWN, VK_ESCAPE, 0);
  }
  wait_until([&] { return !IsWindowVisible(menu_window); });
  return items;
}

} // namespace

// The remembered start of 10 and three digits appear in the last item's text. Choosing it numbers
// the nine files 010 to 018 without opening the Change Number dialog.
TEST_F(MultiRenameDll, ThePartMenuRenumbersFromTheRememberedChoices) {
  const auto paths = make_files(img_names());
  for (const auto &[name, value] : {std::pair{L"NumberDlg LeadZeros", 1},
                                    {L"NumberDlg Start", 10},
                                    {L"NumberDlg NDigits", 3}}) {
    // The settings are stored as REG_DWORD, so the value needs a variable of exactly that size to
    // point at. This happens after SetUp has cleared the key and before the dialog reads it.
    const DWORD dword = DWORD(value);
    RegSetKeyValueW(HKEY_CURRENT_USER, settings_key, name, REG_DWORD, &dword, sizeof(dword));
  }
  std::vector<MenuItem> first, second;
  std::vector<Row> rows;
  Helper helper([&] {
    HWND dialog = wait_for_dialog(dialog_caption);
    if (!dialog) return;
    const auto buttons = part_controls(dialog, IDC_PART_BUTTON);
    if (buttons.empty()) {
      // Without this Cancel run() would not return and the test would hang.
      press(dialog, IDCANCEL);
      return;
    }
    first = part_menu_items(dialog, buttons.front(), true);
    wait_until([&] { return read_rows(dialog).front().new_name == L"IMG_010.jpg"; });
    rows = read_rows(dialog);
    second = part_menu_items(dialog, buttons.front(), false);
    press(dialog, IDCANCEL);
  });
  run(paths);
  helper.join();
  const std::vector<MenuItem> expected{{L"Reset", false},
                                       {L"Clear Text", true},
                                       {L"", true},
                                       {L"Renumber from 10 (make 3 digits)", true}};
  EXPECT_EQ(first, expected);
  ASSERT_EQ(rows.size(), 9u);
  EXPECT_EQ(rows[0].new_name, L"IMG_010.jpg");
  EXPECT_EQ(rows[8].new_name, L"IMG_018.jpg");
  // Chosen once, the item is disabled; Reset is enabled now.
  ASSERT_EQ(second.size(), 4u);
  EXPECT_TRUE(second[0].enabled);
  EXPECT_FALSE(second[3].enabled);
}

// Folders only, one with a dot in its name: the stems' pattern IMG_# is in
// use (no common extension), and its filter takes IMG_2.old as well.
TEST_F(MultiRenameDll, EverySelectedFolderIsRenamedAlsoOneWithADot) {
  for (const char16_t *name : {u"IMG_1", u"IMG_2.old", u"IMG_3"})
    folder_.make_folder(name);
  const auto [rows, finish] = type_and_rename(
      [&] {
        run({path_of(L"IMG_1"), path_of(L"IMG_2.old"), path_of(L"IMG_3")});
      },
      L"IMG_", L"Photo_");
  // Only the text before the number changes: IMG_2.old keeps both its 2 and its .old and becomes
  // Photo_2.old.
  EXPECT_EQ(rows, (std::vector<Row>{{L"IMG_1", L"Photo_1", 1},
                                    {L"IMG_2.old", L"Photo_2.old", 1},
                                    {L"IMG_3", L"Photo_3", 1}}));
  EXPECT_TRUE(finish.closed) << std::string(finish.message.begin(), finish.message.end());
  EXPECT_EQ(names_on_disk(), (std::set<std::wstring>{L"Photo_1", L"Photo_2.old", L"Photo_3"}));
}

// No name holds a control character: typed into a part, the rows show the
// invalid-name image and Rename says why, renaming nothing.
TEST_F(MultiRenameDll, AControlCharacterInAPartIsRefused) {
  const auto paths = make_files({L"photo 1.png", L"photo 2.png"});
  // A tab in the middle, a control character at the end and one at the start. Nothing is renamed
  // in a round, so the same two files serve for all three.
  for (const std::wstring typed : {L"a\tb", L"x\x1f", L"\x01y"}) {
    std::wstring tip;
    const auto [rows, finish] = type_and_rename([&] { run(paths); }, L"photo ", typed,
                                                [&](HWND dialog) { tip = row_tip(dialog, 0); });
    EXPECT_NE(tip.find(L"This file is being renamed to an invalid name."), std::wstring::npos);
    EXPECT_NE(tip.find(L"control characters"), std::wstring::npos);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].image, 7);
    EXPECT_EQ(rows[1].image, 7);
    // The refusal left the dialog open, and rename_and_close had to cancel it.
    EXPECT_FALSE(finish.closed);
    EXPECT_NE(finish.message.find(L"2 files are being renamed to an invalid name."),
              std::wstring::npos);
    EXPECT_NE(finish.message.find(L"control characters"), std::wstring::npos)
        << std::string(finish.message.begin(), finish.message.end());
    EXPECT_EQ(names_on_disk(), (std::set<std::wstring>{L"photo 1.png", L"photo 2.png"}));
  }
}

// The shell's rename takes no path of 260 units or more: the dialog opens with
// the other items and says which paths were left out.
TEST_F(MultiRenameDll, PathsTooLongForTheRenameAreNamed) {
  const auto paths = make_files({L"short.txt"});
  // The name alone is 264 units long, so the path is over the limit wherever the temporary folder
  // lies. The file is not created; the length is enough to have it left out.
  const std::wstring long_one = path_of(std::wstring(260, L'n') + L".txt");
  const std::wstring long_two = path_of(std::wstring(300, L'm') + L".txt");
  std::wstring message;
  std::vector<Row> rows;
  Helper helper([&] {
    HWND dialog = wait_for_dialog(dialog_caption);
    if (!dialog) return;
    message = answer_message();
    rows = read_rows(dialog);
    press(dialog, IDCANCEL);
  });
  // The usable path stands between the two long ones, which shows that leaving one out does not
  // end the reading of the list.
  run({long_one, paths[0], long_two});
  helper.join();
  EXPECT_NE(message.find(L"260 characters or longer"), std::wstring::npos)
      << std::string(message.begin(), message.end());
  EXPECT_NE(message.find(long_one), std::wstring::npos);
  EXPECT_NE(message.find(long_two), std::wstring::npos);
  EXPECT_EQ(message.find(paths[0]), std::wstring::npos);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].old_name, L"short.txt");
}

// Cells pasted from a table hold tabs: refused like the other characters no
// name may hold, and the names stay as they were.
TEST_F(MultiRenameDll, PastedNamesWithATabAreRefused) {
  const auto paths = make_files({L"a.txt", L"b.txt"});
  std::wstring message;
  std::vector<Row> rows;
  Helper helper([&] {
    HWND dialog = wait_for_dialog(dialog_caption);
    if (!dialog) return;
    // Two lines for two files, so the count is right and the tab is the sole reason for the
    // refusal.
    set_clipboard(L"x\t1\r\ny\t2\r\n");
    press(dialog, IDC_PASTE_NAMES);
    message = answer_message();
    rows = read_rows(dialog);
    press(dialog, IDCANCEL);
  });
  run(paths);
  helper.join();
  EXPECT_NE(message.find(L"control characters"), std::wstring::npos)
      << std::string(message.begin(), message.end());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (Row{L"a.txt", L"a.txt", 2}));
}
