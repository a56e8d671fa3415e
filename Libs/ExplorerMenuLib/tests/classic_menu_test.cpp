// The classic context menu: the selection from the data object, the popup with
// its ids and texts, invoking by offset, and the HRESULTs of faults.
#include "Libs/ExplorerMenuLib/NVClassicContextMenu.h"

#include <new>
#include <stdexcept>

#include <gtest/gtest.h>

#include "Libs/ExplorerMenuLib/tests/shell_fakes.h"
#include "Libs/ExplorerMenuLib/tests/test_nodes.h"

namespace {

using shell_fakes::FakeDataObject;

// A classic menu object held by one reference.
ComPtr<NVClassicContextMenu> make_menu(MenuNodePtr root) {
  return ComPtr<NVClassicContextMenu>::adopt(new NVClassicContextMenu(u"Pelorin", std::move(root)));
}

// Copies the pointers into a list of the base type, so a test keeps its own TestNode handles and
// can read their counters after the menu has run.
MenuNodePtr submenu_of(std::vector<std::shared_ptr<TestNode>> children) {
  MenuNodeList nodes(children.begin(), children.end());
  return std::make_shared<NVContextMenuCommandSubmenu>(u"Pelorin", std::move(nodes));
}

// Gives the text as the menu stores it, so a doubled ampersand shows up as two. A position that
// does not exist gives an empty string, because the buffer starts zeroed.
std::wstring menu_text(HMENU menu, UINT position) {
  wchar_t text[256] = {};
  GetMenuStringW(menu, position, text, 256, MF_BYPOSITION);
  return text;
}

// Plays the menu that the shell hands to QueryContextMenu. DestroyMenu also destroys the submenus
// attached to it, so the popups inserted by a test need no clean-up of their own.
class HostMenu {
public:
  HostMenu() : menu_(CreatePopupMenu()) {}
  ~HostMenu() { DestroyMenu(menu_); }
  HMENU get() const { return menu_; }

private:
  HMENU menu_;
};

class ClassicMenu : public testing::Test {
protected:
  // A failed ASSERT leaves just this helper, not the test that called it, so the checks after the
  // call still run.
  void initialize(NVClassicContextMenu &menu, std::vector<std::wstring> paths) {
    auto data = FakeDataObject::make(std::move(paths));
    ASSERT_EQ(menu.Initialize(nullptr, data.get(), nullptr), S_OK);
  }
};

TEST_F(ClassicMenu, InitializeTakesThePathsOfTheDropList) {
  auto menu = make_menu(submenu_of({}));
  initialize(*menu.get(), {L"C:\\a.txt", L"\\\\?\\C:\\long\\b", L"D:\\folder"});
  // Paths are kept as dropped, long-path prefix included.
  EXPECT_EQ(menu->paths(),
            (std::vector<std::u16string>{u"C:\\a.txt", u"\\\\?\\C:\\long\\b", u"D:\\folder"}));
  EXPECT_FALSE(menu->background());

  // A second Initialize replaces the earlier selection instead of adding to it.
  initialize(*menu.get(), {L"E:\\only"});
  EXPECT_EQ(menu->paths(), std::vector<std::u16string>{u"E:\\only"});
}

TEST_F(ClassicMenu, InitializeFailures) {
  auto menu = make_menu(submenu_of({}));
  // A selection is put in first, so the empty list checked after the failure shows that the
  // failing call cleared it.
  initialize(*menu.get(), {L"C:\\before"});
  auto no_hdrop = FakeDataObject::make({L"C:\\a"}, shell_fakes::DropOffer::Nothing);
  EXPECT_EQ(menu->Initialize(nullptr, no_hdrop.get(), nullptr), DV_E_FORMATETC);
  // A failed Initialize leaves no selection from an earlier one behind.
  EXPECT_TRUE(menu->paths().empty());
  auto wrong_medium = FakeDataObject::make({L"C:\\a"}, shell_fakes::DropOffer::WrongMedium);
  EXPECT_EQ(menu->Initialize(nullptr, wrong_medium.get(), nullptr), E_FAIL);
  EXPECT_TRUE(menu->paths().empty());
  // A folder background: no data object, and this menu accepts none.
  ITEMIDLIST_ABSOLUTE desktop{};
  // The folder makes no difference: without a data object the answer is E_INVALIDARG whether or
  // not an id list is given.
  EXPECT_EQ(menu->Initialize(&desktop, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(menu->Initialize(nullptr, nullptr, nullptr), E_INVALIDARG);
}

TEST_F(ClassicMenu, AddsOnePopupWithTheVisibleChildren) {
  auto a = TestNode::make(u"Copy & Paste");
  auto hidden = TestNode::make(u"Hidden", false);
  auto b = TestNode::make(u"Tom&Jerry");
  auto menu = make_menu(submenu_of({a, hidden, b}));
  initialize(*menu.get(), {L"C:\\a.txt"});
  HostMenu host;
  AppendMenuW(host.get(), MF_STRING, 1, L"Open");

  // The code part of the result is the number of ids used. The two visible children take 100 and
  // 101; the hidden one and the popup itself take none. Position 0 puts the popup before "Open".
  EXPECT_EQ(menu->QueryContextMenu(host.get(), 0, 100, 200, CMF_NORMAL), MAKE_HRESULT(0, 0, 2));
  ASSERT_EQ(GetMenuItemCount(host.get()), 2);
  EXPECT_EQ(menu_text(host.get(), 0), L"Pelorin");
  HMENU popup = GetSubMenu(host.get(), 0);
  ASSERT_TRUE(popup);
  ASSERT_EQ(GetMenuItemCount(popup), 2);
  EXPECT_EQ(GetMenuItemID(popup, 0), 100u);
  EXPECT_EQ(GetMenuItemID(popup, 1), 101u);
  // A menu takes a single ampersand as the mark of the access key. The one between spaces is
  // doubled so that it is displayed, while the one in "Tom&Jerry" stays single.
  EXPECT_EQ(menu_text(popup, 0), L"Copy && Paste");
  EXPECT_EQ(menu_text(popup, 1), L"Tom&Jerry");

  // Offsets follow the entries as shown, not the tree.
  CMINVOKECOMMANDINFO info = shell_fakes::invoke_info(MAKEINTRESOURCEA(1));
  // Offset 1 stands for id 101, which is `b`. Counted in the tree, index 1 would be the hidden
  // node, and the sums below would show that it ran.
  EXPECT_EQ(menu->InvokeCommand(&info), S_OK);
  EXPECT_EQ(b->invoked, 1);
  EXPECT_EQ(a->invoked + hidden->invoked, 0);
}

TEST_F(ClassicMenu, OneMenuSearchesThePathsOncePerKey) {
  // The fallback asks the filtered entry again; its search is not repeated.
  static const int key = 0;
  int tested = 0;
  // This node goes into the tree twice, directly and in the list of the fallback, so its
  // visibility is asked for more than once while a single menu is built.
  auto filtered = TestNode::make(u"Filtered");
  filtered->on_visible = [&](NVExplorerCommandContext &context) {
    const PathTest never = [&](const std::u16string &, bool) {
      ++tested;
      return false;
    };
    // The test passes no path, so the search ends as not_found and the entry stays hidden. That
    // leaves the fallback as the one entry shown.
    return context.search_paths(never, &key) != PathSearch::not_found;
  };
  MenuNodePtr more = TestNode::make(u"More Commands...");
  MenuNodeList others{filtered};
  auto fallback = std::make_shared<MenuCommandFallback>(std::move(more), std::move(others));
  auto menu = make_menu(
      std::make_shared<NVContextMenuCommandSubmenu>(u"Pelorin", MenuNodeList{filtered, fallback}));
  initialize(*menu.get(), {L"C:\\a.txt", L"C:\\b.txt", L"C:\\c.txt"});
  HostMenu host;
  EXPECT_EQ(menu->QueryContextMenu(host.get(), 0, 100, 200, CMF_NORMAL), MAKE_HRESULT(0, 0, 1));
  EXPECT_EQ(menu_text(GetSubMenu(host.get(), 0), 0), L"More Commands...");
  // Three paths tested once each. A second search for the same key would have brought the count to
  // 6.
  EXPECT_EQ(tested, 3);
}

TEST_F(ClassicMenu, ChildrenBeyondTheLastIdAreNotShown) {
  auto menu =
      make_menu(submenu_of({TestNode::make(u"a"), TestNode::make(u"b"), TestNode::make(u"c")}));
  HostMenu host;
  // The id range includes both ends, so 100 to 101 has room for two entries and "c" is dropped
  // without an error.
  EXPECT_EQ(menu->QueryContextMenu(host.get(), 0, 100, 101, CMF_NORMAL), MAKE_HRESULT(0, 0, 2));
  HMENU popup = GetSubMenu(host.get(), 0);
  ASSERT_TRUE(popup);
  EXPECT_EQ(GetMenuItemCount(popup), 2);
  EXPECT_EQ(GetMenuItemID(popup, 1), 101u);

  // The very last id of the range can be used without wrapping round.
  auto edge = make_menu(submenu_of({TestNode::make(u"a"), TestNode::make(u"b")}));
  HostMenu edge_host;
  // Both ids are needed here. Stepping past the second one gives 0 in a UINT, so comparing the
  // next id with the last one cannot tell that the range is used up.
  EXPECT_EQ(edge->QueryContextMenu(edge_host.get(), 0, 0xFFFFFFFE, 0xFFFFFFFF, CMF_NORMAL),
            MAKE_HRESULT(0, 0, 2));
}

TEST_F(ClassicMenu, AddsNothingInTheseCases) {
  struct Case {
    const char *name;
    MenuNodePtr root;
    UINT id_first;
    UINT id_last;
    UINT flags;
  };
  // The first two cases turn on the flag and on a missing root, the others on visibility or on a
  // range whose first id lies above its last.
  const Case cases[] = {
      {"DefaultOnly", submenu_of({TestNode::make(u"a")}), 100, 200, CMF_DEFAULTONLY},
      {"EmptyRoot", nullptr, 100, 200, CMF_NORMAL},
      {"AllHidden", submenu_of({TestNode::make(u"a", false), TestNode::make(u"b", false)}), 100,
       200, CMF_NORMAL},
      {"NoIds", submenu_of({TestNode::make(u"a")}), 101, 100, CMF_NORMAL},
      {"HiddenLeafRoot", TestNode::make(u"leaf", false), 100, 200, CMF_NORMAL},
  };
  for (const Case &c : cases) {
    auto menu = make_menu(c.root);
    HostMenu host;
    // S_OK is the same value as MAKE_HRESULT(0, 0, 0), so it also says that no id was used.
    EXPECT_EQ(menu->QueryContextMenu(host.get(), 0, c.id_first, c.id_last, c.flags), S_OK)
        << c.name;
    EXPECT_EQ(GetMenuItemCount(host.get()), 0) << c.name;
    CMINVOKECOMMANDINFO info = shell_fakes::invoke_info(MAKEINTRESOURCEA(0));
    // With nothing added, even offset 0 has no entry behind it and must be refused.
    EXPECT_EQ(menu->InvokeCommand(&info), E_INVALIDARG) << c.name;
  }
}

TEST_F(ClassicMenu, OtherFlagsChangeNothing) {
  // Unlike CMF_DEFAULTONLY, these flags leave the one entry in place. Each flag gets a fresh menu
  // object and host, so no run sees the entries of another.
  for (UINT flags : {CMF_NORMAL, CMF_VERBSONLY, CMF_EXPLORE, CMF_EXTENDEDVERBS}) {
    auto menu = make_menu(submenu_of({TestNode::make(u"a")}));
    HostMenu host;
    EXPECT_EQ(menu->QueryContextMenu(host.get(), 0, 1, 10, flags), MAKE_HRESULT(0, 0, 1)) << flags;
  }
}

TEST_F(ClassicMenu, ALeafRootIsInsertedAsOneEntry) {
  auto leaf = TestNode::make(u"R&D & more");
  auto menu = make_menu(leaf);
  HostMenu host;
  // A root without children gets no popup around it: it sits in the host menu itself and takes the
  // first id, 7.
  EXPECT_EQ(menu->QueryContextMenu(host.get(), 0, 7, 9, CMF_NORMAL), MAKE_HRESULT(0, 0, 1));
  ASSERT_EQ(GetMenuItemCount(host.get()), 1);
  EXPECT_EQ(GetMenuItemID(host.get(), 0), 7u);
  EXPECT_EQ(menu_text(host.get(), 0), L"R&D && more");
}

TEST_F(ClassicMenu, ThePopupTitleIsEscapedAsTheEntriesAre) {
  MenuNodeList children{TestNode::make(u"a")};
  auto menu = make_menu(std::make_shared<NVContextMenuCommandSubmenu>(u"R&D & more", children));
  HostMenu host;
  // The 1 counts the child. The popup's title takes no id of its own, although its text goes
  // through the same escaping.
  EXPECT_EQ(menu->QueryContextMenu(host.get(), 0, 1, 10, CMF_NORMAL), MAKE_HRESULT(0, 0, 1));
  ASSERT_EQ(GetMenuItemCount(host.get()), 1);
  EXPECT_EQ(menu_text(host.get(), 0), L"R&D && more");
}

TEST_F(ClassicMenu, InvokeRefusesTextVerbsAndUnknownOffsets) {
  auto node = TestNode::make(u"a");
  auto menu = make_menu(submenu_of({node}));
  HostMenu host;
  ASSERT_EQ(menu->QueryContextMenu(host.get(), 0, 100, 200, CMF_NORMAL), MAKE_HRESULT(0, 0, 1));
  // A text verb is a real string pointer, whereas an offset is a small number stored in the same
  // pointer field. The menu has to tell them apart before using either.
  CMINVOKECOMMANDINFO info = shell_fakes::invoke_info("open");
  EXPECT_EQ(menu->InvokeCommand(&info), E_INVALIDARG);
  // The single entry has offset 0, so 1 is the first offset past the end.
  info.lpVerb = MAKEINTRESOURCEA(1);
  EXPECT_EQ(menu->InvokeCommand(&info), E_INVALIDARG);
  EXPECT_EQ(menu->InvokeCommand(nullptr), E_INVALIDARG);
  EXPECT_EQ(node->invoked, 0);
}

TEST_F(ClassicMenu, InvokeShowsTheFailureOfTheNodeAndSucceeds) {
  struct Case {
    const char *name;
    std::function<void(NVExplorerCommandContext &)> fail;
    std::u16string expected_text;
  };
  const Case cases[] = {
      {"StandardException", [](auto &) { throw std::runtime_error("File not found \xc3\xa9"); },
       u"File not found \u00e9"},
      {"OtherException", [](auto &) { throw 42; }, u"An error occurred running the command."},
  };
  for (const Case &c : cases) {
    // Created anew in each round, so the count of exactly one error below belongs to this case
    // alone.
    ReportedErrors errors;
    auto node = TestNode::make(u"a");
    node->on_invoke = c.fail;
    auto menu = make_menu(submenu_of({node}));
    HostMenu host;
    ASSERT_EQ(menu->QueryContextMenu(host.get(), 0, 100, 200, CMF_NORMAL), MAKE_HRESULT(0, 0, 1));
    CMINVOKECOMMANDINFO info = shell_fakes::invoke_info(MAKEINTRESOURCEA(0));
    // The handle is never used as a real window here; it only has to come back as the owner of the
    // reported error.
    info.hwnd = reinterpret_cast<HWND>(0x4242);
    // The user has been told of the failure by then, so the host gets S_OK.
    EXPECT_EQ(menu->InvokeCommand(&info), S_OK) << c.name;
    ASSERT_EQ(errors.all().size(), 1u) << c.name;
    EXPECT_EQ(errors.all()[0].text, c.expected_text) << c.name;
    EXPECT_EQ(errors.all()[0].caption, u"Pelorin") << c.name;
    EXPECT_EQ(errors.all()[0].owner, info.hwnd) << c.name;
  }
}

TEST_F(ClassicMenu, InvokeHandsTheSelectionToTheNode) {
  auto node = TestNode::make(u"a");
  std::vector<std::u16string> seen;
  // `seen` is filled nowhere else, so the final comparison also proves that the node was invoked.
  node->on_invoke = [&](NVExplorerCommandContext &context) { seen = context.paths(); };
  auto menu = make_menu(submenu_of({node}));
  initialize(*menu.get(), {L"C:\\x", L"C:\\y"});
  HostMenu host;
  ASSERT_EQ(menu->QueryContextMenu(host.get(), 0, 1, 5, CMF_NORMAL), MAKE_HRESULT(0, 0, 1));
  CMINVOKECOMMANDINFO info = shell_fakes::invoke_info(MAKEINTRESOURCEA(0));
  ASSERT_EQ(menu->InvokeCommand(&info), S_OK);
  EXPECT_EQ(seen, (std::vector<std::u16string>{u"C:\\x", u"C:\\y"}));
}

TEST_F(ClassicMenu, FaultsInNodesBecomeHresultsNotCrashes) {
  struct Case {
    const char *name;
    std::function<void(NVExplorerCommandContext &)> fault;
    HRESULT expected;
  };
  const Case cases[] = {
      {"OutOfMemory", [](auto &) { throw std::bad_alloc(); }, E_OUTOFMEMORY},
      {"Standard", [](auto &) { throw std::logic_error("x"); },
       HRESULT_FROM_WIN32(ERROR_UNHANDLED_EXCEPTION)},
      {"Carried", [](auto &) { throw HResultError(E_ACCESSDENIED, "denied"); }, E_ACCESSDENIED},
  };
  for (const Case &c : cases) {
    auto node = TestNode::make(u"a");
    // Titles are read while the menu is being built, so the fault strikes inside QueryContextMenu.
    // There it becomes the returned HRESULT, unlike a fault during invoking, which is shown to the
    // user.
    node->on_title = c.fault;
    auto menu = make_menu(submenu_of({node}));
    HostMenu host;
    EXPECT_EQ(menu->QueryContextMenu(host.get(), 0, 1, 5, CMF_NORMAL), c.expected) << c.name;
    // The popup made before the fault is not left behind in the host menu.
    EXPECT_EQ(GetMenuItemCount(host.get()), 0) << c.name;
  }
}

TEST_F(ClassicMenu, GetCommandStringServesOnlyHelpTexts) {
  auto plain = TestNode::make(u"a");
  auto helped = TestNode::make(u"b");
  helped->help = u"Copies the paths";
  auto menu = make_menu(submenu_of({plain, helped}));
  HostMenu host;
  ASSERT_EQ(menu->QueryContextMenu(host.get(), 0, 1, 5, CMF_NORMAL), MAKE_HRESULT(0, 0, 2));
  wchar_t buffer[8] = {};
  // The interface declares the buffer as CHAR * even for the wide variants, hence the cast. The
  // size passed with it counts characters, not bytes.
  auto *raw = reinterpret_cast<CHAR *>(buffer);
  EXPECT_EQ(menu->GetCommandString(0, GCS_VERBW, nullptr, raw, 8), E_NOTIMPL);
  EXPECT_EQ(menu->GetCommandString(0, GCS_HELPTEXTA, nullptr, raw, 8), E_NOTIMPL);
  // Entry 0 has no help text, yet the answer is E_INVALIDARG and not E_NOTIMPL: a missing or empty
  // buffer is refused before the entry's help matters.
  EXPECT_EQ(menu->GetCommandString(0, GCS_HELPTEXTW, nullptr, nullptr, 8), E_INVALIDARG);
  EXPECT_EQ(menu->GetCommandString(0, GCS_HELPTEXTW, nullptr, raw, 0), E_INVALIDARG);
  // Offset 2 lies past the two entries and gets the same answer as an existing entry without help.
  EXPECT_EQ(menu->GetCommandString(2, GCS_HELPTEXTW, nullptr, raw, 8), E_NOTIMPL);
  EXPECT_EQ(menu->GetCommandString(0, GCS_HELPTEXTW, nullptr, raw, 8), E_NOTIMPL);
  // Truncated to the buffer, with its NUL.
  EXPECT_EQ(menu->GetCommandString(1, GCS_HELPTEXTW, nullptr, raw, 8), S_OK);
  // Eight characters hold seven of the text and the NUL, so "Copies the paths" is cut after its
  // first space.
  EXPECT_EQ(std::wstring(buffer), L"Copies ");
}

} // namespace
