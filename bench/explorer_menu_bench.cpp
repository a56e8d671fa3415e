// Times both File Explorer menus over big selections, the way File Explorer
// builds them: explorer_menu_bench FOLDER
// FOLDER holds the files f000000.txt, f000001.txt, ... (100,000 of them) and the
// folders d000 to d099, made by bench/explorer-menu-bench, which builds this
// program in the windows build and runs it under Wine.
//
// 1. The classic menu (Initialize with a CF_HDROP block, then QueryContextMenu)
//    over 1,000, 10,000 and 100,000 of the files.
// 2. The Windows 11 menu (the root's title, flags and state, then every
//    entry's title, state and flags) over an item array of our own whose items
//    count their conversions to paths and cost about what Windows' do.
// 3. The Windows 11 menu over the system's item array of 1,000 files.
// The stored list is the shipped one's five text commands; a second list adds
// an entry whose file filter no selected file passes.
#include <shlobj.h>
#include <shobjidl.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Libs/ExplorerMenuLib/NVClassicContextMenu.h"
#include "Libs/ExplorerMenuLib/NVExplorerCommand.h"
#include "Libs/ExplorerMenuLib/tests/shell_fakes.h"
#include "NorvalesExplorerMenu/menu_commands.h"
#include "NorvalesExplorerMenu/module_setup.h"
#include "commands/nv_config.h"
#include "commands/pelorin_command.h"
#include "commands/stored_commands.h"
#include "core/item_filter.h"
#include "core/platform/win32_handle.h"

namespace {

using shell_fakes::FakeDataObject;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The median of `runs` timings of `work`.
double timed(int runs, const std::function<void()> &work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    work();
    times.push_back(ms_since(start));
  }
  return median(times);
}

std::wstring file_path(const std::wstring &folder, int i) {
  wchar_t name[32];
  std::swprintf(name, 32, L"f%06d.txt", i);
  return folder + L"\\" + name;
}

std::wstring folder_path(const std::wstring &folder, int i) {
  wchar_t name[16];
  std::swprintf(name, 16, L"d%03d", i);
  return folder + L"\\" + name;
}

// The menu trees of the benchmark's two stored lists.
struct Trees {
  MenuNodePtr five;
  MenuNodePtr five_and_filtered;
};

Trees make_trees() {
  register_menu_commands(module_folder());
  NVConfigLive::install(module_folder());
  StoredCommands stored;
  stored.load_file(module_folder() + u"PLCmds.json");
  std::vector<std::shared_ptr<NVCommandBase>> list;
  for (const auto &command : stored.menu_commands)
    if (list.size() < 5 && std::dynamic_pointer_cast<PelorinCommand>(command))
      list.push_back(command);
  Trees trees;
  trees.five = build_menu_tree(list);
  auto filtered = std::make_shared<PelorinCommand>(u"Markdown Files");
  filtered->set_show_rule(false, AtLeastOneFile);
  filtered->set_file_filter(
      true, u"",
      ItemFilter(ItemFilter::FilterMode::Extensions, ItemFilter::FilterAction::Include, u"md"));
  list.push_back(filtered);
  trees.five_and_filtered = build_menu_tree(list);
  return trees;
}

// Initialize and QueryContextMenu of a new classic menu; the number of entries.
UINT classic_menu(const MenuNodePtr &tree, IDataObject *data) {
  auto menu = ComPtr<NVClassicContextMenu>::adopt(new NVClassicContextMenu(u"Pelorin", tree));
  if (menu->Initialize(nullptr, data, nullptr) != S_OK) return 0;
  HMENU host = CreatePopupMenu();
  const HRESULT added = menu->QueryContextMenu(host, 0, 1, 0x7FFF, CMF_NORMAL);
  DestroyMenu(host);
  return HRESULT_CODE(added);
}

// Everything the shell asks of the Windows 11 menu to show it; the number of
// entries shown.
int windows11_menu(const MenuNodePtr &tree, IShellItemArray *items) {
  auto root = ComPtr<IExplorerCommand>::adopt(new NVExplorerCommand(tree, u"Pelorin"));
  platform::CoTaskText text;
  EXPCMDFLAGS flags = ECF_DEFAULT;
  EXPCMDSTATE state = ECS_HIDDEN;
  root->GetTitle(items, text.put());
  root->GetFlags(&flags);
  root->GetState(items, FALSE, &state);
  ComPtr<IEnumExplorerCommand> children;
  if (root->EnumSubCommands(children.put()) != S_OK) return 0;
  int shown = 0;
  IExplorerCommand *child = nullptr;
  while (children->Next(1, &child, nullptr) == S_OK) {
    auto held = ComPtr<IExplorerCommand>::adopt(child);
    held->GetTitle(items, text.put());
    held->GetState(items, FALSE, &state);
    held->GetFlags(&flags);
    shown += state == ECS_ENABLED;
  }
  return shown;
}

// Busy for about `us` microseconds, as a conversion on Windows takes.
void spin_us(double us) {
  LARGE_INTEGER frequency, start, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  do
    QueryPerformanceCounter(&now);
  while (double(now.QuadPart - start.QuadPart) * 1e6 / double(frequency.QuadPart) < us);
}

// An item array of our own over these paths whose items count their
// conversions and take about as long as Windows' do.
struct CountingArray {
  explicit CountingArray(const std::vector<std::wstring> &paths)
      : items(std::vector<std::optional<std::wstring>>(paths.begin(), paths.end()),
              [] { spin_us(4); }) {}
  void print(const char *what, double ms, int shown) const {
    const int most = items.most_conversions();
    std::printf("  %-44s %9.1f ms  %d entries  %d of %zu items converted, each at most %d time%s\n",
                what, ms, shown, items.converted(), items.conversions.size(), most,
                most == 1 ? "" : "s");
  }
  IShellItemArray *array() const { return items.array.get(); }
  shell_fakes::CountingItems items;
};

// One showing of the Windows 11 menu over a counting array of `paths`, printed.
void windows11_row(const char *what, const MenuNodePtr &tree,
                   const std::vector<std::wstring> &paths) {
  CountingArray items(paths);
  int shown = 0;
  const double ms = timed(1, [&] { shown = windows11_menu(tree, items.array()); });
  items.print(what, ms, shown);
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: explorer_menu_bench FOLDER\n");
    return 2;
  }
  const std::string folder_text = argv[1];
  const std::wstring folder(folder_text.begin(), folder_text.end());
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const Trees trees = make_trees();

  std::printf(
      "Classic menu, real CF_HDROP of N files (Initialize + QueryContextMenu, median of 3)\n");
  for (const int count : {1000, 10000, 100000}) {
    std::vector<std::wstring> paths;
    for (int i = 0; i < count; ++i)
      paths.push_back(file_path(folder, i));
    auto data = FakeDataObject::make(paths);
    UINT entries = 0;
    const double five = timed(3, [&] { entries = classic_menu(trees.five, data.get()); });
    UINT filtered_entries = 0;
    const double filtered =
        timed(3, [&] { filtered_entries = classic_menu(trees.five_and_filtered, data.get()); });
    const char *goal = count == 10000    ? "  (goal: under 300 ms)"
                       : count == 100000 ? "  (goal: under 1 s)"
                                         : "";
    std::printf("  %6d files: %8.1f ms, %u entries%s; with a filter no file passes: %8.1f ms, %u "
                "entries\n",
                count, five, entries, goal, filtered, filtered_entries);
  }

  std::printf("\nWindows 11 menu, item array of our own (4 us a conversion, counted)\n");
  {
    // A folder's whole content as Explorer orders it: folders first.
    std::vector<std::wstring> mixed;
    for (int i = 0; i < 100; ++i)
      mixed.push_back(folder_path(folder, i));
    for (int i = 0; mixed.size() < 100000; ++i)
      mixed.push_back(file_path(folder, i));
    windows11_row("100,000 items, 100 folders first, no filter", trees.five, mixed);
    std::printf("  %-44s (goal: under 50 ms)\n", "");
    windows11_row("the same, and a filter no file passes", trees.five_and_filtered, mixed);
    std::vector<std::wstring> files;
    for (int i = 0; i < 100000; ++i)
      files.push_back(file_path(folder, i));
    windows11_row("100,000 files, no folder: budget bound", trees.five, files);
  }

  std::printf("\nWindows 11 menu, the system's item array (SHCreateShellItemArrayFromIDLists)\n");
  {
    std::vector<platform::UniqueCoTaskMemory<ITEMIDLIST_ABSOLUTE>> lists;
    std::vector<PCIDLIST_ABSOLUTE> views;
    for (int i = 0; i < 1000; ++i) {
      PIDLIST_ABSOLUTE list = nullptr;
      if (SUCCEEDED(SHParseDisplayName(file_path(folder, i).c_str(), nullptr, &list, 0, nullptr))) {
        lists.emplace_back(list);
        views.push_back(list);
      }
    }
    ComPtr<IShellItemArray> items;
    if (lists.empty() || FAILED(SHCreateShellItemArrayFromIDLists(static_cast<UINT>(views.size()),
                                                                  views.data(), items.put()))) {
      std::printf("  the system's item array could not be made\n");
    } else {
      int shown = 0;
      const double ms = timed(1, [&] { shown = windows11_menu(trees.five, items.get()); });
      std::printf("  %zu files: %.1f ms, %d entries (for the record)\n", lists.size(), ms, shown);
    }
  }
  CoUninitialize();
  return 0;
}
