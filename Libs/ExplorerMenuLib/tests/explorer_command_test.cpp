// The Windows 11 menu: titles, states, invoking, the subcommand enumerator, the
// site, and the module count of its objects.
#include "Libs/ExplorerMenuLib/NVExplorerCommand.h"

#include <optional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "Libs/ExplorerMenuLib/tests/shell_fakes.h"
#include "Libs/ExplorerMenuLib/tests/test_nodes.h"
#include "core/platform/win32_handle.h"

namespace {

using shell_fakes::FakeShellItem;
using shell_fakes::FakeShellItemArray;
using shell_fakes::FakeSite;

// Drives the Explorer command objects through their COM interfaces, with fake item arrays and
// sites standing in for the shell and TestNode hooks standing in for real menu entries. A test
// builds a node tree, wraps it in a command and reaches the child commands through the enumerator.
// Calls on a child end in its node's hooks, where the test counts, records or throws. The item
// array passed to each call is the selection, and a null array means there is none. Interface
// pointers that come back through raw out parameters are adopted, so each reference is released
// once.
ComPtr<NVExplorerCommand> make_command(MenuNodePtr node) {
  return ComPtr<NVExplorerCommand>::adopt(new NVExplorerCommand(std::move(node), u"Pelorin"));
}

// Takes the children as TestNode pointers and shares them with the tree. A test keeps its own
// typed handles, so it can set hooks or read counters after the tree is built.
MenuNodePtr submenu_of(std::vector<std::shared_ptr<TestNode>> children) {
  MenuNodeList nodes(children.begin(), children.end());
  return std::make_shared<NVContextMenuCommandSubmenu>(u"Pelorin", std::move(nodes));
}

// A null text returned with S_OK becomes "<null>", because building a wstring from a null pointer
// is undefined. It also keeps a null title apart from an empty one in the comparisons.
std::wstring title_of(IExplorerCommand &command, IShellItemArray *items) {
  platform::CoTaskText text;
  EXPECT_EQ(command.GetTitle(items, text.put()), S_OK);
  return text.get() ? text.get() : L"<null>";
}

// Starts from ECS_DISABLED, a state no test here expects, so a GetState that returns S_OK without
// writing its result makes the comparison fail.
EXPCMDSTATE state_of(IExplorerCommand &command, IShellItemArray *items) {
  EXPCMDSTATE state = ECS_DISABLED;
  EXPECT_EQ(command.GetState(items, FALSE, &state), S_OK);
  return state;
}

// The child commands of a submenu command, fetched one Next at a time.
std::vector<ComPtr<IExplorerCommand>> children_of(IExplorerCommand &command) {
  ComPtr<IEnumExplorerCommand> children;
  EXPECT_EQ(command.EnumSubCommands(children.put()), S_OK);
  std::vector<ComPtr<IExplorerCommand>> result;
  // Next may take a null count here because only one element is asked for at a time. Each child
  // arrives with a reference that belongs to the caller, and adopt takes it over without adding
  // another.
  IExplorerCommand *child = nullptr;
  // The check of `children` matters because EXPECT_EQ does not end the function: after a failed
  // EnumSubCommands the pointer can be null. Anything but S_OK ends the loop, which is how the
  // last child is noticed.
  while (children && children->Next(1, &child, nullptr) == S_OK)
    result.push_back(ComPtr<IExplorerCommand>::adopt(child));
  return result;
}

// A menu draws a single ampersand as a mnemonic mark, so "Copy & Paste" must leave GetTitle as
// "Copy && Paste" to be shown as written. Only the command over a submenu reports subcommands; a
// leaf refuses to enumerate and leaves the out pointer null.
TEST(NVExplorerCommand, RootReportsSubcommandsAndChildrenTheirEscapedTitles) {
  auto copy = TestNode::make(u"Copy & Paste");
  auto plain = TestNode::make(u"Names");
  auto root = make_command(submenu_of({copy, plain}));
  auto items = FakeShellItemArray::of_paths({L"C:\\a.txt"});

  EXPECT_EQ(title_of(*root.get(), items.get()), L"Pelorin");
  EXPCMDFLAGS flags = ECF_DEFAULT;
  EXPECT_EQ(root->GetFlags(&flags), S_OK);
  EXPECT_EQ(flags, ECF_HASSUBCOMMANDS);

  const auto children = children_of(*root.get());
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(title_of(*children[0].get(), items.get()), L"Copy && Paste");
  EXPECT_EQ(title_of(*children[1].get(), items.get()), L"Names");
  // `flags` still holds ECF_HASSUBCOMMANDS from the root, so the next check passes only if the
  // child's call writes its own value.
  EXPECT_EQ(children[0]->GetFlags(&flags), S_OK);
  EXPECT_EQ(flags, ECF_DEFAULT);
  ComPtr<IEnumExplorerCommand> none;
  EXPECT_EQ(children[0]->EnumSubCommands(none.put()), E_NOTIMPL);
  EXPECT_FALSE(none);
}

// Three separate causes lead to ECS_HIDDEN: the node says it is not visible, there is no item
// array, or the command has no node. The same visible node is asked with and without an array, so
// the array alone makes the difference.
TEST(NVExplorerCommand, StateFollowsVisibilityAndNeedsAnItemArray) {
  auto visible = make_command(TestNode::make(u"v", true));
  auto hidden = make_command(TestNode::make(u"h", false));
  auto empty = make_command(nullptr);
  auto items = FakeShellItemArray::of_paths({L"C:\\a.txt"});
  EXPECT_EQ(state_of(*visible.get(), items.get()), ECS_ENABLED);
  EXPECT_EQ(state_of(*hidden.get(), items.get()), ECS_HIDDEN);
  // A folder background (no array) hides every entry of this menu.
  EXPECT_EQ(state_of(*visible.get(), nullptr), ECS_HIDDEN);
  EXPECT_EQ(state_of(*empty.get(), items.get()), ECS_HIDDEN);
}

// A command without a node must still answer each call without touching the missing node. The
// title is an empty string and not null, since title_of would turn null into "<null>".
TEST(NVExplorerCommand, AnEmptyTreeShowsNothing) {
  auto empty = make_command(nullptr);
  EXPECT_EQ(title_of(*empty.get(), nullptr), L"");
  // Starts from the opposite of the expected value, so GetFlags has to write its answer.
  EXPCMDFLAGS flags = ECF_HASSUBCOMMANDS;
  EXPECT_EQ(empty->GetFlags(&flags), S_OK);
  EXPECT_EQ(flags, ECF_DEFAULT);
  ComPtr<IEnumExplorerCommand> children;
  EXPECT_EQ(empty->EnumSubCommands(children.put()), E_NOTIMPL);
  EXPECT_EQ(empty->Invoke(nullptr, nullptr), S_OK);
}

TEST(NVExplorerCommand, FixedAnswers) {
  auto command = make_command(TestNode::make(u"a"));
  // The pointer value 1 marks an out parameter that was not written. GetIcon and GetToolTip must
  // set it to null even though they fail, or a caller that frees the text regardless would free a
  // wild pointer.
  LPWSTR text = reinterpret_cast<LPWSTR>(1);
  EXPECT_EQ(command->GetIcon(nullptr, &text), E_NOTIMPL);
  EXPECT_EQ(text, nullptr);
  text = reinterpret_cast<LPWSTR>(1);
  EXPECT_EQ(command->GetToolTip(nullptr, &text), E_NOTIMPL);
  EXPECT_EQ(text, nullptr);
  // Any GUID other than GUID_NULL would do as a start value; it shows that GetCanonicalName writes
  // its result.
  GUID name = IID_IUnknown;
  EXPECT_EQ(command->GetCanonicalName(&name), S_OK);
  EXPECT_EQ(name, GUID_NULL);
}

// Invoke without an array returns S_OK but does not reach the node. With an array the node runs
// once and sees paths without the long-path prefix, so the second item arrives as C:\b.
TEST(NVExplorerCommand, InvokeNeedsAnItemArray) {
  auto node = TestNode::make(u"a");
  std::vector<std::u16string> seen;
  node->on_invoke = [&](NVExplorerCommandContext &context) { seen = context.paths(); };
  auto command = make_command(node);
  EXPECT_EQ(command->Invoke(nullptr, nullptr), S_OK);
  EXPECT_EQ(node->invoked, 0);
  auto items = FakeShellItemArray::of_paths({L"C:\\a.txt", L"\\\\?\\C:\\b"});
  EXPECT_EQ(command->Invoke(items.get(), nullptr), S_OK);
  EXPECT_EQ(node->invoked, 1);
  EXPECT_EQ(seen, (std::vector<std::u16string>{u"C:\\a.txt", u"C:\\b"}));
}

// An exception from a node must not cross the COM boundary, so Invoke reports it to the user and
// still returns S_OK. A std::exception is shown by its own text; for anything else, such as the
// thrown int, there is no text to read and a general sentence is used.
TEST(NVExplorerCommand, InvokeShowsFailuresOwnedByTheSiteWindow) {
  struct Case {
    const char *name;
    std::function<void(NVExplorerCommandContext &)> fail;
    std::u16string expected;
  };
  const Case cases[] = {
      {"Standard", [](auto &) { throw std::runtime_error("Path not absolute"); },
       u"Path not absolute"},
      {"Other", [](auto &) { throw 1; }, u"An error occurred running the command."},
  };
  for (const Case &c : cases) {
    // Made anew for each case, before Invoke runs, so the list holds exactly the one error of this
    // case.
    ReportedErrors errors;
    auto node = TestNode::make(u"child");
    node->on_invoke = c.fail;
    auto root = make_command(submenu_of({node}));
    // Children carry the top-level title as their caption.
    auto child = children_of(*root.get()).at(0);
    // A made-up handle that the test only compares: it has to travel from the site to the owner of
    // the reported error.
    const HWND window = reinterpret_cast<HWND>(0x777);
    ComPtr<IObjectWithSite> with_site = child.query<IObjectWithSite>();
    ASSERT_TRUE(with_site);
    // The fake site is a temporary whose ComPtr ends with this statement. The command must
    // therefore hold its own reference, or Invoke would ask a destroyed object for the owner
    // window.
    with_site->SetSite(FakeSite::make(window).get());
    auto items = FakeShellItemArray::of_paths({L"C:\\a.txt"});
    EXPECT_EQ(child->Invoke(items.get(), nullptr), S_OK) << c.name;
    ASSERT_EQ(errors.all().size(), 1u) << c.name;
    EXPECT_EQ(errors.all()[0].text, c.expected) << c.name;
    EXPECT_EQ(errors.all()[0].caption, u"Pelorin") << c.name;
    EXPECT_EQ(errors.all()[0].owner, window) << c.name;
  }
}

// Unlike Invoke, GetTitle and GetState turn exceptions into failure codes. bad_alloc becomes
// E_OUTOFMEMORY, and the runtime_error becomes the code for an unhandled exception. The title
// pointer must be null after the failure, because a caller could otherwise use or free the value
// 1.
TEST(NVExplorerCommand, FaultsInNodesBecomeHresults) {
  auto node = TestNode::make(u"a");
  node->on_title = [](auto &) { throw std::bad_alloc(); };
  node->on_visible = [](auto &) -> bool { throw std::runtime_error("boom"); };
  auto command = make_command(node);
  auto items = FakeShellItemArray::of_paths({L"C:\\a.txt"});
  LPWSTR text = reinterpret_cast<LPWSTR>(1);
  EXPECT_EQ(command->GetTitle(items.get(), &text), E_OUTOFMEMORY);
  EXPECT_EQ(text, nullptr);
  EXPCMDSTATE state = ECS_ENABLED;
  EXPECT_EQ(command->GetState(items.get(), TRUE, &state),
            HRESULT_FROM_WIN32(ERROR_UNHANDLED_EXCEPTION));
}

// Follows one command through having no site, a site, no site again, and a site without a folder.
// Owner window and folder path must follow the current site at each stage, with nothing kept from
// the one before.
TEST(NVExplorerCommand, SiteIsKeptAndAskedAndGetSiteWithoutOneFails) {
  auto command = make_command(TestNode::make(u"a"));
  void *out = reinterpret_cast<void *>(1);
  EXPECT_EQ(command->GetSite(IID_IUnknown, &out), E_FAIL);
  EXPECT_EQ(out, nullptr);

  const HWND window = reinterpret_cast<HWND>(0x99);
  auto site = FakeSite::make(window, L"\\\\?\\C:\\Users\\me\\Documents");
  EXPECT_EQ(command->SetSite(site.get()), S_OK);
  // Setting the site that is already held must succeed and leave it in place, which the queries
  // below rely on.
  EXPECT_EQ(command->SetSite(site.get()), S_OK);
  ComPtr<IOleWindow> ole_window;
  EXPECT_EQ(command->GetSite(__uuidof(IOleWindow), ole_window.put_void()), S_OK);
  EXPECT_TRUE(ole_window);
  ComPtr<IFolderView> view;
  // E_NOINTERFACE shows that a site is there but lacks the interface; E_FAIL is kept for having no
  // site at all.
  EXPECT_EQ(command->GetSite(__uuidof(IFolderView), view.put_void()), E_NOINTERFACE);
  EXPECT_EQ(command->owner_window(), window);
  EXPECT_EQ(site_folder_path(*command.get()), u"C:\\Users\\me\\Documents");

  // A null site drops the held one. The folder path then becomes empty, and the owner window falls
  // back to the foreground window.
  EXPECT_EQ(command->SetSite(nullptr), S_OK);
  EXPECT_EQ(command->GetSite(IID_IUnknown, &out), E_FAIL);
  EXPECT_EQ(site_folder_path(*command.get()), u"");
  EXPECT_EQ(command->owner_window(), GetForegroundWindow());
  // A site without a folder view gives no folder.
  command->SetSite(FakeSite::make(window, std::nullopt).get());
  EXPECT_EQ(site_folder_path(*command.get()), u"");
}

// A null array gives zero and false for each question, including is_background: having no
// selection is not reported as a folder background.
TEST(NVExplorerCommandContextShell, WithoutAnItemArray) {
  auto command = make_command(TestNode::make(u"a"));
  NVExplorerCommandContextShell context(*command.get(), nullptr);
  EXPECT_TRUE(context.paths().empty());
  EXPECT_EQ(context.item_count(), 0u);
  EXPECT_FALSE(context.is_background());
  EXPECT_FALSE(context.has_files());
  EXPECT_FALSE(context.has_folders());
  EXPECT_FALSE(context.has_reparse_points());
}

// item_count comes from the array and not from the paths, so three items without a file system
// path still count as three while paths() stays empty.
TEST(NVExplorerCommandContextShell, VirtualItemsCountButHaveNoPaths) {
  auto command = make_command(TestNode::make(u"a"));
  std::vector<ComPtr<IShellItem>> items;
  items.push_back(FakeShellItem::make(std::nullopt));
  items.push_back(FakeShellItem::make(std::nullopt));
  items.push_back(FakeShellItem::make(std::nullopt));
  auto array = FakeShellItemArray::make(std::move(items));
  NVExplorerCommandContextShell context(*command.get(), array.get());
  EXPECT_TRUE(context.paths().empty());
  EXPECT_EQ(context.item_count(), 3u);
  EXPECT_FALSE(context.has_files());
}

// Items with paths under `folder`, their conversions counted.
std::vector<std::optional<std::wstring>> numbered_paths(int count,
                                                        const std::wstring &folder = L"C:\\sel\\") {
  // A count of 5 gives C:\sel\0 to C:\sel\4. The elements are optional because the counting fake
  // also accepts items that have no path.
  std::vector<std::optional<std::wstring>> paths;
  for (int i = 0; i < count; ++i)
    paths.push_back(folder + std::to_wstring(i));
  return paths;
}

// A node shown when a path search finds its third path.
std::shared_ptr<TestNode> third_path_node() {
  auto node = TestNode::make(u"search");
  node->on_visible = [](NVExplorerCommandContext &context) {
    // Local to one visibility question, so every search counts from zero. With fewer than three
    // paths the test never passes and the node is hidden.
    int seen = 0;
    return context.search_paths([&](const std::u16string &, bool) { return ++seen == 3; }) ==
           PathSearch::found;
  };
  return node;
}

// The commands of one menu must share what was read from an array. Two rounds over three children
// ask six times for a state, yet no item is converted twice and the array is enumerated once.
TEST(NVExplorerCommand, TheCommandsOfAMenuConvertAnArrayOnce) {
  // Three entries that ask for a kind, a path search and the paths; the
  // shell asks each for its title and state, twice.
  auto kind = TestNode::make(u"kind");
  kind->on_visible = [](NVExplorerCommandContext &context) {
    // None of these paths exists: the walk goes over every item.
    return !context.has_folders();
  };
  auto third_path = third_path_node();
  auto all = TestNode::make(u"all");
  all->on_visible = [](NVExplorerCommandContext &context) { return context.paths().size() == 5; };
  auto root = make_command(submenu_of({kind, third_path, all}));
  shell_fakes::CountingItems items(numbered_paths(5));

  const auto children = children_of(*root.get());
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(title_of(*root.get(), items.array.get()), L"Pelorin");
    for (const auto &child : children) {
      title_of(*child.get(), items.array.get());
      EXPECT_EQ(state_of(*child.get(), items.array.get()), ECS_ENABLED);
    }
  }
  // The highest count of any single item. It is 1 and not 0 because `all` needs all five paths.
  EXPECT_EQ(items.most_conversions(), 1);
  EXPECT_EQ(items.enumerations(), 1);
  std::vector<std::u16string> invoked;
  // The hook can be set after the commands were built because the tree shares this node. Invoke
  // must then take its paths from the earlier conversion, as the unchanged count below shows.
  all->on_invoke = [&](NVExplorerCommandContext &context) { invoked = context.paths(); };
  EXPECT_EQ(children[2]->Invoke(items.array.get(), nullptr), S_OK);
  EXPECT_EQ(invoked.size(), 5u);
  EXPECT_EQ(items.most_conversions(), 1);

  // A new array is converted afresh; asking about it again costs nothing more.
  shell_fakes::CountingItems next(numbered_paths(5, L"D:\\other\\"));
  EXPECT_EQ(state_of(*children[2].get(), next.array.get()), ECS_ENABLED);
  EXPECT_EQ(state_of(*children[0].get(), next.array.get()), ECS_ENABLED);
  EXPECT_EQ(next.most_conversions(), 1);
  EXPECT_EQ(next.enumerations(), 1);
}

// Of 1000 items only three may be converted: the search stops at its third path, and the other
// entry needs only the item count. Titles must convert nothing.
TEST(NVExplorerCommand, AnEntryConvertsOnlyTheItemsItsQuestionsNeed) {
  auto search = third_path_node();
  auto count = TestNode::make(u"count");
  count->on_visible = [](NVExplorerCommandContext &context) { return context.item_count() > 1; };
  auto root = make_command(submenu_of({search, count}));
  shell_fakes::CountingItems items(numbered_paths(1000));
  for (const auto &child : children_of(*root.get())) {
    title_of(*child.get(), items.array.get());
    EXPECT_EQ(state_of(*child.get(), items.array.get()), ECS_ENABLED);
  }
  EXPECT_EQ(items.converted(), 3);
}

// Asking for three when two are left returns S_FALSE, yet the two pointers handed out are valid
// and belong to the caller. Callers must therefore go by `fetched` and not by the result code
// alone.
TEST(NVExplorerEnumCommands, NextHandsOutWhatIsLeft) {
  auto root = make_command(submenu_of({TestNode::make(u"a"), TestNode::make(u"b")}));
  ComPtr<IEnumExplorerCommand> children;
  ASSERT_EQ(root->EnumSubCommands(children.put()), S_OK);

  IExplorerCommand *out[3] = {};
  ULONG fetched = 99;
  EXPECT_EQ(children->Next(3, out, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 2u);
  const auto first = ComPtr<IExplorerCommand>::adopt(out[0]);
  const auto second = ComPtr<IExplorerCommand>::adopt(out[1]);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(title_of(*first.get(), nullptr), L"a");

  // At the end Next keeps returning S_FALSE with a count of zero, and accepts a null count too.
  // The slot in `out` can be reused because its earlier pointer was adopted.
  EXPECT_EQ(children->Next(1, out, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0u);
  EXPECT_EQ(children->Next(1, out, nullptr), S_FALSE);

  EXPECT_EQ(children->Reset(), S_OK);
  EXPECT_EQ(children->Next(1, out, &fetched), S_OK);
  EXPECT_EQ(fetched, 1u);
  const auto again = ComPtr<IExplorerCommand>::adopt(out[0]);
  EXPECT_EQ(title_of(*again.get(), nullptr), L"a");

  EXPECT_EQ(children->Skip(1), E_NOTIMPL);
  ComPtr<IEnumExplorerCommand> clone;
  EXPECT_EQ(children->Clone(clone.put()), E_NOTIMPL);
  EXPECT_FALSE(clone);
}

// EnumSubCommands receives no item array, so visibility cannot be judged there. Hidden children
// are listed, and each answers ECS_HIDDEN when its state is asked with an array.
TEST(NVExplorerEnumCommands, ListsHiddenChildrenToo) {
  auto root = make_command(submenu_of({TestNode::make(u"a", false), TestNode::make(u"b")}));
  const auto children = children_of(*root.get());
  ASSERT_EQ(children.size(), 2u);
  auto items = FakeShellItemArray::of_paths({L"C:\\a.txt"});
  EXPECT_EQ(state_of(*children[0].get(), items.get()), ECS_HIDDEN);
  EXPECT_EQ(state_of(*children[1].get(), items.get()), ECS_ENABLED);
}

TEST(ModuleCount, CountsEveryCommandAndEnumeratorWhileTheyLive) {
  // The checks work on the difference from this value, so objects already alive elsewhere do not
  // disturb them.
  const long before = module_lock_count();
  {
    auto root = make_command(submenu_of({TestNode::make(u"a"), TestNode::make(u"b")}));
    EXPECT_EQ(module_lock_count(), before + 1);
    ComPtr<IEnumExplorerCommand> children;
    ASSERT_EQ(root->EnumSubCommands(children.put()), S_OK);
    // Root, enumerator and two children make four: the enumerator creates its child commands at
    // once, not when Next is called.
    EXPECT_EQ(module_lock_count(), before + 4);
    IExplorerCommand *child = nullptr;
    ASSERT_EQ(children->Next(1, &child, nullptr), S_OK);
    const auto held = ComPtr<IExplorerCommand>::adopt(child);
    // Releases the enumerator and child "b", which nobody else holds. The root and the child in
    // `held` remain, which makes two.
    children.reset();
    // The child handed out outlives the enumerator; its sibling went with it.
    EXPECT_EQ(module_lock_count(), before + 2);
  }
  EXPECT_EQ(module_lock_count(), before);
}

} // namespace
