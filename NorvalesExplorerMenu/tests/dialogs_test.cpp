// The confirmation, checksum-comparison and scanning dialogs, driven from a
// helper thread while the test's thread runs them modally.
#include <windows.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "Libs/ExplorerMenuLib/com_object.h"
#include "NorvalesExplorerMenu/checksum_compare_dialog.h"
#include "NorvalesExplorerMenu/confirm_dialog.h"
#include "NorvalesExplorerMenu/dialog_support.h"
#include "NorvalesExplorerMenu/resource.h"
#include "NorvalesExplorerMenu/scanning_dialog.h"
#include "NorvalesExplorerMenu/tests/ui_driver.h"
#include "commands/pelorin_command.h"
#include "core/items_set.h"
#include "core/platform/win32_handle.h"
#include "core/tests/test_support.h"

namespace {

using ui_driver::Helper;

// Copies one UTF-16 unit at a time. On Windows wchar_t is also 16 bits wide, so surrogate pairs
// come through unchanged and the length stays the same.
std::wstring w(const std::u16string &text) {
  return std::wstring(text.begin(), text.end());
}

// Base for the tests that open a real dialog. Templates and strings come from the resource library
// found in SetUp, and its handle is what each dialog gets as its instance.
class DialogTest : public ::testing::Test {
protected:
  void SetUp() override {
    resources = ui_driver::dialog_resources();
    ASSERT_NE(resources, nullptr) << "the dialogs' resource library is missing";
  }
  HINSTANCE resources = nullptr;
};

} // namespace

TEST(ConfirmCounts, CharactersAndLines) {
  struct Case {
    std::u16string text;
    std::uint64_t characters;
    std::uint64_t lines;
  };
  // The expected lines are the line feeds plus one for a last line without a break: "a\nb" has one
  // feed and the open line "b", so 2, while "a\nb\n" has two feeds and nothing after them, so also
  // 2. A text ending in a bare "\r" gets no extra line, hence 0 for "a\r". Characters count every
  // unit, breaks included.
  const Case cases[] = {
      {u"a\nb", 3, 2}, {u"a\nb\n", 4, 2}, {u"a\r\n", 3, 1}, {u"a\r", 2, 0},
      {u"", 0, 0},     {u"one", 3, 1},    {u"\n\n", 2, 2},
  };
  for (const auto &c : cases) {
    const TextCounts counts = count_text(c.text);
    EXPECT_EQ(counts.characters, c.characters) << w(c.text).size();
    EXPECT_EQ(counts.lines, c.lines) << w(c.text).size();
  }
}

TEST(ConfirmGeometry, BandAndPictureFollowTheDpi) {
  struct Case {
    std::uint32_t dpi;
    int band;
    int left;
    int bitmap;
  };
  // Band and left edge scale from 36 and 9 at 96 dpi and round to the nearest pixel, halves
  // upwards: at 119 dpi the band is 36 * 119 / 96 = 44.6, so 45, and at 144 dpi the edge is 13.5,
  // so 14. The pairs 96/119 and 264/384 pin the picture's steps: 119 still takes the smallest one,
  // 120 the next, and beyond 264 there is no larger one to take.
  const Case cases[] = {
      {96, 36, 9, IDB_CONFIRM_HEADER},       {119, 45, 11, IDB_CONFIRM_HEADER},
      {120, 45, 11, IDB_CONFIRM_HEADER_150}, {144, 54, 14, IDB_CONFIRM_HEADER_150},
      {168, 63, 16, IDB_CONFIRM_HEADER_200}, {216, 81, 20, IDB_CONFIRM_HEADER_250},
      {264, 99, 25, IDB_CONFIRM_HEADER_300}, {384, 144, 36, IDB_CONFIRM_HEADER_300},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(PelorinConfirmDialog::band_height(c.dpi), c.band) << c.dpi;
    EXPECT_EQ(PelorinConfirmDialog::bitmap_left(c.dpi), c.left) << c.dpi;
    EXPECT_EQ(PelorinConfirmDialog::header_bitmap_id(c.dpi), c.bitmap) << c.dpi;
  }
}

TEST_F(DialogTest, ConfirmShowsGroupedCountsAndFollowsADpiChange) {
  // 12345 letters and one line feed make 12,346 characters on one line, enough to need the
  // thousands separator.
  PelorinConfirmDialog dialog(resources, std::u16string(12345, u'x') + u"\n");
  // The helper thread fills this and the test's thread reads it after join(), so the fields need
  // no lock. The expectations stay on the test's thread too.
  struct Seen {
    std::wstring counts, title, check;
    std::uint32_t dpi_before = 0, dpi_after = 0;
    int bitmap_before = 0, bitmap_after = 0;
    SIZE size_before{}, size_after{};
    POINT origin_before{}, origin_after{};
  } seen;
  // The helper has to be running before show(), because show() does not return until the dialog
  // has been closed.
  Helper helper([&] {
    HWND box = ui_driver::wait_for_dialog(L"Pelorin");
    if (box == nullptr) return;
    seen.counts = ui_driver::item_text(box, IDC_COUNTS);
    seen.title = ui_driver::item_text(box, IDC_COPIED_TITLE);
    seen.check = ui_driver::item_text(box, IDC_DONT_SHOW_AGAIN);
    // What the dialog holds is read between two messages it has fully handled.
    SendMessageW(box, WM_NULL, 0, 0);
    seen.dpi_before = dialog.dpi();
    seen.bitmap_before = dialog.loaded_bitmap_id();
    seen.size_before = dialog.bitmap_size();
    // The origin centres the picture in the band it is given: (36 - 30) / 2 = 3 here, and at 144
    // dpi (54 - 45) / 2 = 4.5, cut to 4. The horizontal part is the scaled left edge, 9 and then
    // 14.
    seen.origin_before = dialog.bitmap_origin(PelorinConfirmDialog::band_height(96));
    // Wine always reports 96, so the change is sent by hand.
    RECT suggested{0, 0, 700, 300};
    // WM_DPICHANGED carries the new dpi in both halves of wParam and a pointer to the proposed
    // window rectangle in lParam. Sending it, instead of posting, keeps the rectangle on this
    // stack alive until the dialog has handled the message, and makes the reads below see the new
    // state.
    SendMessageW(box, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    seen.dpi_after = dialog.dpi();
    seen.bitmap_after = dialog.loaded_bitmap_id();
    seen.size_after = dialog.bitmap_size();
    seen.origin_after = dialog.bitmap_origin(PelorinConfirmDialog::band_height(144));
    ui_driver::check(box, IDC_DONT_SHOW_AGAIN);
    SendMessageW(box, WM_NULL, 0, 0);
    ui_driver::press(box, IDOK);
  });
  const INT_PTR result = dialog.show(nullptr);
  helper.join();
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(seen.counts, L"Characters: 12,346  |  Lines: 1");
  EXPECT_EQ(seen.title, L"Text copied to clipboard");
  EXPECT_EQ(seen.check, L"Don't show this dialog again");
  EXPECT_EQ(seen.dpi_before, 96u);
  EXPECT_EQ(seen.bitmap_before, IDB_CONFIRM_HEADER);
  EXPECT_EQ(seen.size_before.cx, 30);
  EXPECT_EQ(seen.size_before.cy, 30);
  EXPECT_EQ(seen.origin_before.x, 9);
  EXPECT_EQ(seen.origin_before.y, 3);
  EXPECT_EQ(seen.dpi_after, 144u);
  EXPECT_EQ(seen.bitmap_after, IDB_CONFIRM_HEADER_150);
  EXPECT_EQ(seen.size_after.cx, 45);
  EXPECT_EQ(seen.size_after.cy, 45);
  EXPECT_EQ(seen.origin_after.x, 14);
  EXPECT_EQ(seen.origin_after.y, 4);
  // The choice has to outlive the window: it is read from the object after the dialog has closed.
  EXPECT_TRUE(dialog.suppress());
}

TEST_F(DialogTest, ConfirmClosedWithoutTheBoxLeavesSuppressOff) {
  // An empty text is the lower edge of the counting: both numbers are 0, with no line for the
  // missing text.
  PelorinConfirmDialog dialog(resources, u"");
  std::wstring counts;
  Helper helper([&] {
    HWND box = ui_driver::wait_for_dialog(L"Pelorin");
    if (box == nullptr) return;
    counts = ui_driver::item_text(box, IDC_COUNTS);
    ui_driver::press(box, IDCANCEL); // the close box
  });
  EXPECT_EQ(dialog.show(nullptr), IDCANCEL);
  helper.join();
  EXPECT_EQ(counts, L"Characters: 0  |  Lines: 0");
  EXPECT_FALSE(dialog.suppress());
}

TEST_F(DialogTest, ChecksumComparisonShowsBothValuesAndTheVerdict) {
  // `match` is handed to the dialog along with the two texts, so the verdict and its colour are
  // checked against that flag, while the texts must appear exactly as given, upper case included.
  struct Case {
    const char *name;
    std::u16string clipboard, file;
    bool match;
    int button;
    const wchar_t *verdict;
  };
  // The first pair differs in letter case alone and counts as a match. The two cases also leave
  // through different buttons, so show() is seen to return whichever one was pressed.
  const Case cases[] = {
      {"upper-case clipboard digest", u"9F86D081884C7D65", u"9f86d081884c7d65", true, IDOK,
       L"MATCH"},
      {"different digest", u"0000000000000000", u"9f86d081884c7d65", false, IDCANCEL, L"NO MATCH"},
  };
  for (const auto &c : cases) {
    ChecksumCompareDialog dialog(resources, c.clipboard, c.file, u"xxHash64", c.match);
    std::wstring header, clipboard, file, verdict;
    COLORREF text_colour = 0, back_colour = 0;
    Helper helper([&] {
      HWND box = ui_driver::wait_for_dialog(L"Pelorin: Checksum comparison");
      if (box == nullptr) return;
      header = ui_driver::item_text(box, IDC_CHECKSUM_HEADER);
      clipboard = ui_driver::item_text(box, IDC_CLIPBOARD_CHECKSUM);
      file = ui_driver::item_text(box, IDC_FILE_CHECKSUM);
      verdict = ui_driver::item_text(box, IDC_MATCH_RESULT);
      // WM_CTLCOLORSTATIC asks the dialog to set the colours for a control on the device context
      // it is given. With a memory context of its own the test can read them back without waiting
      // for a paint.
      HDC dc = CreateCompatibleDC(nullptr);
      SendMessageW(box, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                   reinterpret_cast<LPARAM>(GetDlgItem(box, IDC_MATCH_RESULT)));
      text_colour = GetTextColor(dc);
      back_colour = GetBkColor(dc);
      DeleteDC(dc);
      ui_driver::press(box, c.button);
    });
    EXPECT_EQ(dialog.show(nullptr), c.button) << c.name;
    helper.join();
    EXPECT_EQ(header, L"xxHash64") << c.name;
    EXPECT_EQ(clipboard, w(c.clipboard)) << c.name;
    EXPECT_EQ(file, w(c.file)) << c.name;
    EXPECT_EQ(verdict, c.verdict) << c.name;
    EXPECT_EQ(text_colour, RGB(255, 255, 255)) << c.name;
    // White text stands on green for a match and on red for a mismatch. The zero both colours
    // start with is none of these, so a helper that found no dialog fails here.
    EXPECT_EQ(back_colour, c.match ? RGB(46, 125, 50) : RGB(198, 40, 40)) << c.name;
  }
}

namespace {

// A scanning dialog whose run is held at its first folder report until the
// test lets it go, and whose clock the test sets.
class HeldScanningDialog : public PelorinScanningDialog {
public:
  // The event is manual-reset and starts unset: once release() has been called it stays set, so a
  // release that comes before the first report is not lost and a second one does no harm. The
  // clock is captured as a pointer and must outlive the dialog.
  HeldScanningDialog(HINSTANCE instance, std::shared_ptr<const PelorinCommand> command,
                     std::shared_ptr<NVItemsSet> items, std::atomic<std::uint64_t> *clock)
      : PelorinScanningDialog(instance, std::move(command), std::move(items),
                              [clock] { return clock->load(); }),
        release_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  // The order matters: a run held in on_scanning_folder has to be let go before it is stopped, or
  // it would still be sitting in its wait.
  ~HeldScanningDialog() {
    release();
    stop_run(); // no callback may reach this part of the object once it goes
  }

  void release() { SetEvent(release_.get()); }
  // A plain bool that the run reads, so a test sets it before show().
  bool fail_on_report = false;
  std::atomic<int> reports{0};

  // The base class is called first so that the path is on its way to the dialog before the run is
  // held. Only the first report waits, and for 30 seconds at most, so a test that forgets to
  // release still ends. The throw comes after the wait, which lets a test choose when the run
  // fails.
  void on_scanning_folder(const std::u16string &path) override {
    PelorinScanningDialog::on_scanning_folder(path);
    if (reports++ == 0) WaitForSingleObject(release_.get(), 30000);
    if (fail_on_report) throw std::runtime_error("folder went away");
  }

private:
  // This handle belongs to the derived part and is destroyed before the base class, which is why
  // the destructor ends the run while the event still exists.
  platform::UniqueHandle release_;
};

// Gives each scanning test a small tree with one nested folder, a command that takes files from
// folders, an item set holding the tree and a clock that stands still until the test moves it.
class ScanningDialogTest : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    folder.write_file(u"tree/a.txt", "a");
    folder.write_file(u"tree/sub/b.txt", "b");
    command = std::make_shared<PelorinCommand>(u"Copy");
    command->set_start_text(u"START");
    command->set_add_files_from_folders(true);
    items = std::make_shared<NVItemsSet>();
    items->add(folder.windows_path(u"tree"));
    // The baseline is taken before any dialog exists, so whatever the module counts above it comes
    // from the test's own run.
    objects_at_start = module_lock_count();
  }
  // A closed dialog does not wait for its run; the next test starts once it
  // has ended, so that each sees only its own run in the module's count.
  void TearDown() override {
    ui_driver::wait_until([&] { return module_lock_count() == objects_at_start; });
    EXPECT_EQ(module_lock_count(), objects_at_start) << "a run outlived its test";
  }
  long objects_at_start = 0;
  test_support::TempFolder folder;
  std::shared_ptr<PelorinCommand> command;
  std::shared_ptr<NVItemsSet> items;
  std::atomic<std::uint64_t> clock{1000};
};

} // namespace

TEST_F(ScanningDialogTest, QuickRunClosesByItselfAndEnterWaitsForIt) {
  // The clock stays at 1000 throughout, so for the dialog no time passes and the run counts as a
  // quick one.
  HeldScanningDialog dialog(resources, command, items, &clock);
  bool ok_hidden = false, still_open_after_enter = false;
  std::wstring status, path;
  Helper helper([&] {
    HWND box = ui_driver::wait_for_dialog(L"Pelorin");
    // Without a dialog to drive, the held run is still let go, so that it does not sit out its
    // full wait.
    if (box == nullptr) return dialog.release();
    status = ui_driver::item_text(box, IDC_SCAN_STATUS);
    // The path reaches the dialog some time after the window appears, so the helper polls until it
    // is filled in.
    ui_driver::wait_until([&] { return !ui_driver::item_text(box, IDC_CURRENT_PATH).empty(); });
    path = ui_driver::item_text(box, IDC_CURRENT_PATH);
    ok_hidden = !ui_driver::item_visible(box, IDOK);
    ui_driver::press(box, IDOK); // Enter while the run goes on
    SendMessageW(box, WM_NULL, 0, 0);
    // Looked at before the run is released: at this point nothing but the pressed button could
    // have closed the dialog.
    still_open_after_enter = IsWindow(box) != FALSE;
    dialog.release();
  });
  EXPECT_EQ(dialog.show(nullptr), IDOK);
  helper.join();
  EXPECT_EQ(status, L"Scanning folders...");
  EXPECT_NE(path.find(L"tree"), std::wstring::npos);
  EXPECT_TRUE(ok_hidden);
  EXPECT_TRUE(still_open_after_enter);
  // rfind with position 0 looks at the beginning alone, so this says that the text starts with
  // "START".
  EXPECT_EQ(dialog.text().rfind(u"START", 0), 0u);
}

TEST_F(ScanningDialogTest, LongRunShowsTheHintAndWaitsForOk) {
  HeldScanningDialog dialog(resources, command, items, &clock);
  std::wstring hint, status, path, ready_hint;
  bool ok_shown = false;
  Helper helper([&] {
    HWND box = ui_driver::wait_for_dialog(L"Pelorin");
    if (box == nullptr) return dialog.release();
    // The clock jumps 5001 past its starting value while the run is still held at its first
    // report, so the hint has to come from the time passed and not from any progress.
    clock = 1000 + 5001;
    ui_driver::wait_until([&] { return !ui_driver::item_text(box, IDC_SCAN_HINT).empty(); });
    hint = ui_driver::item_text(box, IDC_SCAN_HINT);
    dialog.release();
    // OK becomes visible when the run has finished. Waiting for it makes sure that the status,
    // path and hint read next are the final ones.
    ui_driver::wait_until([&] { return ui_driver::item_visible(box, IDOK); });
    ok_shown = ui_driver::item_visible(box, IDOK);
    status = ui_driver::item_text(box, IDC_SCAN_STATUS);
    path = ui_driver::item_text(box, IDC_CURRENT_PATH);
    ready_hint = ui_driver::item_text(box, IDC_SCAN_HINT);
    ui_driver::press(box, IDOK);
  });
  EXPECT_EQ(dialog.show(nullptr), IDOK);
  helper.join();
  EXPECT_EQ(hint, L"When complete, press OK to copy the text to the clipboard.");
  EXPECT_TRUE(ok_shown);
  EXPECT_EQ(status, L"Scan complete.");
  EXPECT_EQ(path, L"");
  EXPECT_EQ(ready_hint, L"The text is ready. Press OK to copy to the clipboard.");
  EXPECT_FALSE(dialog.text().empty());
}

TEST_F(ScanningDialogTest, CancelWhileRunningEndsWithCancel) {
  // Held by pointer so that the test can choose the moment of destruction, after show() has
  // returned and the helper has been joined.
  auto dialog = std::make_unique<HeldScanningDialog>(resources, command, items, &clock);
  Helper helper([&] {
    HWND box = ui_driver::wait_for_dialog(L"Pelorin");
    if (box != nullptr) ui_driver::press(box, IDCANCEL);
  });
  EXPECT_EQ(dialog->show(nullptr), IDCANCEL);
  helper.join();
  // Destroying the dialog stops and joins the held run; it must not hang or crash.
  dialog->release();
  dialog.reset();
}

TEST_F(ScanningDialogTest, CancelReturnsAtOnceWhileTheListingIsStuck) {
  test_support::StuckListing listing; // outlives the run: the test waits for its end
  // The plain dialog is used here, not the held one: the run is blocked inside the folder listing
  // itself, where no report could let it go.
  auto dialog = std::make_unique<PelorinScanningDialog>(resources, command, items,
                                                        [this] { return clock.load(); });
  bool stuck = false;
  long objects_while_stuck = 0;
  Helper helper([&] {
    HWND box = ui_driver::wait_for_dialog(L"Pelorin");
    if (box == nullptr) return;
    // Cancel is pressed only after the worker has entered the listing; earlier, the run could have
    // ended without ever being stuck.
    stuck = listing.wait_until_entered(std::chrono::seconds(10));
    objects_while_stuck = module_lock_count();
    ui_driver::press(box, IDCANCEL);
  });
  EXPECT_EQ(dialog->show(nullptr), IDCANCEL);
  helper.join();
  dialog.reset(); // File Explorer's thread goes on while the share does not answer
  ASSERT_TRUE(stuck);
  EXPECT_FALSE(listing.returned()) << "closing the dialog waited for the listing";
  // The worker keeps the module loaded until it has ended on its own.
  EXPECT_EQ(objects_while_stuck, objects_at_start + 1);
  listing.release();
  // The wait cannot be left to TearDown: `listing` is a local of this test and is gone by then,
  // while the worker may still be returning from it.
  ui_driver::wait_until([&] { return module_lock_count() == objects_at_start; });
  EXPECT_EQ(module_lock_count(), objects_at_start);
}

TEST_F(ScanningDialogTest, FailedRunEndsTheDialogWithItsError) {
  HeldScanningDialog dialog(resources, command, items, &clock);
  // Set before show() starts the run, so the first report already throws once it has been
  // released.
  dialog.fail_on_report = true;
  Helper helper([&] {
    HWND box = ui_driver::wait_for_dialog(L"Pelorin");
    dialog.release();
    // No button is pressed: the dialog has to close by itself when the run fails, and show() then
    // returns run_failed instead of a button's id.
    if (box != nullptr) ui_driver::wait_until_gone(box);
  });
  EXPECT_EQ(dialog.show(nullptr), PelorinScanningDialog::run_failed);
  helper.join();
  EXPECT_FALSE(dialog.error_text().empty());
}

TEST(PostTarget, PostsOnlyWhileAWindowIsAttached) {
  // A message-only window is enough: it is never shown, and what is posted to it lands in the
  // queue of this thread, which created it.
  HWND window =
      CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  // Looks for this one message and removes it, so the message found after attach() cannot be
  // mistaken for one posted after detach().
  const auto queued = [&] {
    MSG message;
    return PeekMessageW(&message, window, WM_APP + 7, WM_APP + 7, PM_REMOVE) != FALSE;
  };
  PostTarget target;
  EXPECT_FALSE(target.post(WM_APP + 7)) << "nothing attached yet";
  target.attach(window);
  EXPECT_TRUE(target.post(WM_APP + 7));
  EXPECT_TRUE(queued());
  target.detach(); // as in WM_DESTROY
  EXPECT_FALSE(target.post(WM_APP + 7));
  EXPECT_FALSE(queued());
  DestroyWindow(window);
}

TEST(DialogResources, ExtensionModuleCarriesEveryTemplatePictureAndString) {
  const std::wstring dll = ui_driver::program_folder() + L"PelorinExplorerMenu.dll";
  // Loading as a data file maps the module without running its code or loading what it depends on,
  // which is all that finding resources needs.
  HMODULE extension = LoadLibraryExW(dll.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(extension, nullptr) << "the extension module is not built beside the tests";
  // The same ids are looked up in the extension and in the tests' own resource library, so the
  // dialogs tested above cannot drift from what the extension carries.
  for (HMODULE module : {extension, static_cast<HMODULE>(ui_driver::dialog_resources())}) {
    for (int id : {IDD_SCANNING, IDD_CONFIRM, IDD_CHECKSUM_COMPARE})
      EXPECT_NE(FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5)), nullptr) << id;
    // The loop walks the numbers between the first and the last id, so the header pictures must
    // keep consecutive ids in resource.h.
    for (int id = IDB_CONFIRM_HEADER; id <= IDB_CONFIRM_HEADER_300; ++id)
      EXPECT_NE(FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(2)), nullptr) << id;
  }
  FreeLibrary(extension);
  // Strings through the loaded resource library (a data-file handle may not load strings).
  EXPECT_EQ(load_string_resource(ui_driver::dialog_resources(), IDS_CHARACTERS), u"Characters");
  EXPECT_EQ(load_string_resource(ui_driver::dialog_resources(), IDS_LINES), u"Lines");
  EXPECT_EQ(load_string_resource(ui_driver::dialog_resources(), IDS_MODULE_NAME),
            u"PelorinExplorerMenu");
  // An id without a string gives an empty text, not an error.
  EXPECT_EQ(load_string_resource(ui_driver::dialog_resources(), 999), u"");
}
