// Both menus over one selection of real files: the same entries show, and the
// Windows 11 menu turns each shell item into a path at most once, and only the
// items that the classification and the filters of its entries need.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Libs/ExplorerMenuLib/NVClassicContextMenu.h"
#include "Libs/ExplorerMenuLib/NVExplorerCommand.h"
#include "Libs/ExplorerMenuLib/tests/shell_fakes.h"
#include "NorvalesExplorerMenu/menu_commands.h"
#include "NorvalesExplorerMenu/module_setup.h"
#include "commands/nv_config.h"
#include "commands/pelorin_command.h"
#include "core/item_filter.h"
#include "core/platform/win32_handle.h"
#include "core/tests/test_support.h"

namespace {

using shell_fakes::FakeDataObject;

std::shared_ptr<NVCommandBase> text_command(std::u16string name, ShowRule rule,
                                            std::u16string include_extension = {}) {
  auto command = std::make_shared<PelorinCommand>(std::move(name));
  command->set_show_rule(false, rule);
  if (!include_extension.empty())
    command->set_file_filter(true, u"",
                             ItemFilter(ItemFilter::FilterMode::Extensions,
                                        ItemFilter::FilterAction::Include, include_extension));
  return command;
}

class MenusOverASelection : public testing::Test {
protected:
  void SetUp() override {
    register_menu_commands(module_folder());
    // 5 files, the only text file, a folder, then 20 more files.
    for (int i = 0; i < 5; ++i)
      add_file(u"a" + number(i) + u".csv");
    add_file(u"x.txt");
    folder_.make_folder(u"sub");
    paths_.push_back(folder_.windows_path(u"sub"));
    for (int i = 0; i < 20; ++i)
      add_file(u"b" + number(i) + u".csv");
    const std::vector<std::wstring> wide = wide_paths();
    items_ = std::make_unique<shell_fakes::CountingItems>(
        std::vector<std::optional<std::wstring>>(wide.begin(), wide.end()));
  }

  static std::u16string number(int i) {
    const std::string text = std::to_string(i);
    return std::u16string(text.begin(), text.end());
  }
  void add_file(const std::u16string &name) {
    folder_.write_file(name, "x");
    paths_.push_back(folder_.windows_path(name));
  }

  // The titles of the entries the classic menu shows.
  std::vector<std::wstring> classic_entries(const MenuNodePtr &tree) {
    auto menu = ComPtr<NVClassicContextMenu>::adopt(new NVClassicContextMenu(u"Pelorin", tree));
    auto data = FakeDataObject::make(wide_paths());
    EXPECT_EQ(menu->Initialize(nullptr, data.get(), nullptr), S_OK);
    HMENU host = CreatePopupMenu();
    menu->QueryContextMenu(host, 0, 1, 100, CMF_NORMAL);
    std::vector<std::wstring> titles;
    HMENU popup = GetSubMenu(host, 0);
    for (int i = 0; popup && i < GetMenuItemCount(popup); ++i) {
      wchar_t text[256] = {};
      GetMenuStringW(popup, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
      titles.push_back(text);
    }
    DestroyMenu(host);
    return titles;
  }

  // The titles of the entries the Windows 11 menu shows, asked as the shell asks.
  std::vector<std::wstring> windows11_entries(const MenuNodePtr &tree) {
    return windows11_entries(
        *ComPtr<IExplorerCommand>::adopt(new NVExplorerCommand(tree, u"Pelorin")).get());
  }
  std::vector<std::wstring> windows11_entries(IExplorerCommand &root) {
    EXPCMDSTATE state = ECS_HIDDEN;
    root.GetState(items_->array.get(), FALSE, &state);
    ComPtr<IEnumExplorerCommand> children;
    EXPECT_EQ(root.EnumSubCommands(children.put()), S_OK);
    std::vector<std::wstring> titles;
    IExplorerCommand *child = nullptr;
    while (children->Next(1, &child, nullptr) == S_OK) {
      auto held = ComPtr<IExplorerCommand>::adopt(child);
      platform::CoTaskText title;
      held->GetTitle(items_->array.get(), title.put());
      EXPCMDFLAGS flags = ECF_DEFAULT;
      held->GetFlags(&flags);
      EXPECT_EQ(held->GetState(items_->array.get(), TRUE, &state), S_OK);
      if (state == ECS_ENABLED) titles.push_back(title.get());
    }
    return titles;
  }

  std::vector<std::wstring> wide_paths() const {
    std::vector<std::wstring> wide;
    for (const auto &path : paths_)
      wide.emplace_back(path.begin(), path.end());
    return wide;
  }

  test_support::TempFolder folder_;
  std::vector<std::u16string> paths_;
  std::unique_ptr<shell_fakes::CountingItems> items_;
};

TEST_F(MenusOverASelection, BothMenusShowTheSameEntries) {
  const MenuNodePtr tree = build_menu_tree({
      text_command(u"Names", AtLeastOneItem),
      text_command(u"Text Files", AtLeastOneFile, u"txt"),
      text_command(u"Markdown Files", AtLeastOneFile, u"md"),
      text_command(u"Folder Listing", AtLeastOneFolder),
      text_command(u"Links", AtLeastOneLink),
      text_command(u"One File", ExactlyOneFile),
  });
  // No selected file is a Markdown file, but the folder passes: the entry has
  // no folder filter.
  const std::vector<std::wstring> expected = {L"Names", L"Text Files", L"Markdown Files",
                                              L"Folder Listing"};
  EXPECT_EQ(classic_entries(tree), expected);
  EXPECT_EQ(windows11_entries(tree), expected);
}

TEST_F(MenusOverASelection, Windows11MenuConvertsEachItemOnceAndOnlyAsFarAsNeeded) {
  const MenuNodePtr tree = build_menu_tree({
      text_command(u"Names", AtLeastOneItem),
      text_command(u"Sizes", AtLeastOneFile),
      text_command(u"Text Files", AtLeastOneFile, u"txt"),
      text_command(u"Folder Listing", AtLeastOneFolder),
  });
  // Twice, as the shell may ask again while the menu is open.
  auto root = ComPtr<IExplorerCommand>::adopt(new NVExplorerCommand(tree, u"Pelorin"));
  for (int round = 0; round < 2; ++round)
    EXPECT_EQ(windows11_entries(*root.get()),
              (std::vector<std::wstring>{L"Names", L"Sizes", L"Text Files", L"Folder Listing"}));
  // The first file answers the file rules, the text file at 5 the filter and
  // the folder at 6 the folder rule; nothing after it is converted.
  std::vector<int> expected(paths_.size(), 0);
  std::fill(expected.begin(), expected.begin() + 7, 1);
  EXPECT_EQ(items_->conversions, expected);
}

} // namespace
