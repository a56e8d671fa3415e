// Times the Multi Rename dialog of Tessaly.dll over a big selection:
//   tessaly_dialog_bench FOLDER
// FOLDER holds IMG_00001.jpg ... IMG_10000.jpg, made by bench/tessaly-dialog-bench,
// which builds this program in the windows build and runs it under Wine.
//
// 1. Opening: from the call of run_multirename to the dialog shown with every
//    row in its list (the model with the folder's listing, the four pattern
//    variants, the new names, validation and the filled list).
// 2. A keystroke: from the text typed into the first part edit box to the list
//    repainted with the new names (the edit's EN_CHANGE recomputes every name).
// Each is the median of five dialogs (the keystroke of ten keystrokes each).
// Goals: opening under 500 ms, a keystroke under 100 ms.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "NorvalesExplorerMenu/tests/ui_driver.h"
#include "Tessaly/resource.h"

namespace {

using Clock = std::chrono::steady_clock;
using RunMultirename = void(__cdecl *)(HWND, std::int32_t, const wchar_t *const *);

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

HWND first_part_edit(HWND dialog) {
  HWND found = nullptr;
  EnumChildWindows(
      dialog,
      [](HWND child, LPARAM data) -> BOOL {
        if (GetDlgCtrlID(child) != IDC_PART_EDIT) return TRUE;
        *reinterpret_cast<HWND *>(data) = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

} // namespace

int wmain(int argc, wchar_t **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tessaly_dialog_bench FOLDER\n");
    return 2;
  }
  std::wstring folder = argv[1];
  if (folder.back() != L'\\') folder += L'\\';
  const std::wstring dll = ui_driver::program_folder() + L"Tessaly.dll";
  HMODULE module = LoadLibraryExW(dll.c_str(), nullptr,
                                  LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module == nullptr) {
    std::fprintf(stderr, "Tessaly.dll not found beside the program\n");
    return 1;
  }
  const auto run = reinterpret_cast<RunMultirename>(
      reinterpret_cast<void *>(GetProcAddress(module, "run_multirename")));
  std::vector<std::wstring> paths;
  for (int n = 1; n <= 10000; ++n) {
    wchar_t name[32];
    swprintf(name, 32, L"IMG_%05d.jpg", n);
    paths.push_back(folder + name);
  }
  std::vector<const wchar_t *> pointers;
  for (const auto &p : paths)
    pointers.push_back(p.c_str());

  std::vector<double> openings, keystrokes;
  for (int round = 0; round < 5; ++round) {
    Clock::time_point start;
    double opened = -1;
    std::vector<double> keys;
    std::thread helper([&] {
      HWND dialog = nullptr;
      while ((dialog = ui_driver::find_dialog(L"Multi Rename")) == nullptr ||
             SendMessageW(GetDlgItem(dialog, IDC_NAMES_LIST), LVM_GETITEMCOUNT, 0, 0) <
                 LRESULT(paths.size()))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      opened = ms_since(start);
      HWND edit = first_part_edit(dialog);
      HWND list = GetDlgItem(dialog, IDC_NAMES_LIST);
      for (int key = 0; edit != nullptr && key < 10; ++key) {
        const std::wstring text = L"IMG_" + std::wstring(std::size_t(key + 1), L'x');
        const auto typed = Clock::now();
        // WM_SETTEXT sends EN_CHANGE as typing does; the repaint then shows the names.
        SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        RedrawWindow(list, nullptr, nullptr, RDW_UPDATENOW);
        keys.push_back(ms_since(typed));
      }
      ui_driver::press(dialog, IDCANCEL);
    });
    start = Clock::now();
    run(nullptr, std::int32_t(pointers.size()), pointers.data());
    helper.join();
    openings.push_back(opened);
    keystrokes.push_back(median(keys));
    std::printf("round %d: opening %.1f ms, keystroke %.1f ms\n", round + 1, opened, median(keys));
  }
  std::printf("10,000 files: opening %.1f ms (goal 500), keystroke to refreshed list %.1f ms "
              "(goal 100), medians of five\n",
              median(openings), median(keystrokes));
  FreeLibrary(module);
  return 0;
}
