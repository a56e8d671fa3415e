// The menu entries end to end: titles and visibility, the stored text command
// behind its dialogs, paste, copy-and-delete, the multi-rename library, and
// CTRL+click sending the selection to the configuration window.
#include <windows.h>

#include <commctrl.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Libs/DialogSettingsLib/registry.h"
#include "NorvalesExplorerMenu/menu_command_options.h"
#include "NorvalesExplorerMenu/menu_command_paste_filename.h"
#include "NorvalesExplorerMenu/menu_command_pelorin.h"
#include "NorvalesExplorerMenu/menu_command_pelorin_and_delete.h"
#include "NorvalesExplorerMenu/menu_command_tessaly.h"
#include "NorvalesExplorerMenu/menu_commands.h"
#include "NorvalesExplorerMenu/module_setup.h"
#include "NorvalesExplorerMenu/pipe_client.h"
#include "NorvalesExplorerMenu/resource.h"
#include "NorvalesExplorerMenu/tests/test_pipe_listener.h"
#include "NorvalesExplorerMenu/tests/ui_driver.h"
#include "commands/nv_command_base.h"
#include "commands/nv_config.h"
#include "commands/pelorin_command.h"
#include "core/clipboard.h"
#include "core/item_part_checksum.h"
#include "core/platform/clipboard.h"
#include "core/tests/test_support.h"

namespace {

namespace fs = std::filesystem;
using ui_driver::Helper;

// A selection the test describes: the paths, and what classifying it finds.
class TestContext final : public NVExplorerCommandContext {
public:
  // `kinds` is the answer the test wants from classification. The paths are not examined here, so
  // tests that stop at visibility can name files that do not exist.
  explicit TestContext(std::vector<std::u16string> paths, SelectionKinds kinds = {})
      : paths_(std::move(paths)), kinds_(kinds) {}
  ~TestContext() = default;
  // Counts each fetch, so a test can show that a visibility check got by without the paths.
  const std::vector<std::u16string> &paths() override {
    ++path_calls;
    return paths_;
  }
  HWND owner_window() override { return nullptr; }
  // Reads `paths_` directly and not through `paths()`, so that counting the items does not raise
  // `path_calls`.
  std::size_t item_count() override { return paths_.size(); }
  bool is_background() override { return false; }
  // With `search_result` set, neither the test nor the paths are looked at, which lets a test
  // stage a timeout without a slow search. Otherwise the base class does the real search.
  PathSearch search_paths(const PathTest &test, const void *key) override {
    if (search_result) return *search_result;
    return NVExplorerCommandContext::search_paths(test, key);
  }
  int classify_calls = 0;
  int path_calls = 0;
  // How every path search ends, when set.
  std::optional<PathSearch> search_result;

protected:
  // The base class asks for this when it needs the kinds. Returning the fixed `kinds_` keeps the
  // disk out of it, and the counter tells whether a rule needed the kinds at all.
  SelectionKinds classify_selection() override {
    ++classify_calls;
    return kinds_;
  }

private:
  std::vector<std::u16string> paths_;
  SelectionKinds kinds_;
};

// A clipboard of the test's own: the desktop's clipboard is shared with every
// other test program running at the same time.
class FakeClipboard : public platform::ClipboardBackend {
public:
  bool open() override { return can_open; }
  void close() override {}
  bool has_text() override { return text.has_value(); }
  std::optional<std::u16string> get_text() override { return text; }
  // A refusal leaves the earlier text in place. `on_set` runs after the text is stored but before
  // the call returns, so a hook sees the state of the world at the moment of the copy.
  bool set_text(const std::u16string &value) override {
    if (!can_store) return false;
    text = value;
    if (on_set) on_set();
    return true;
  }
  std::function<void()> on_set;
  bool can_open = true;
  bool can_store = true;
  // No value means a clipboard without text, which is different from one holding an empty string.
  std::optional<std::u16string> text;
};

// Lives outside the fixture because the helpers below and the installed backend pointer both refer
// to it. `SetUp` gives it a fresh state for each test.
FakeClipboard fake_clipboard;

// Stores the text directly, past `can_store` and `on_set`, so that preparing a test neither fails
// nor fires its hook.
bool set_clipboard(const std::u16string &text) {
  fake_clipboard.text = text;
  return true;
}

// The placeholder keeps a clipboard without text apart from one with empty text when the two are
// compared.
std::u16string clipboard_text() {
  return fake_clipboard.text.value_or(u"(no text)");
}

// Binary mode keeps line ends as they are on disk. A file that cannot be opened reads as an empty
// string, so comparing it with real content fails instead of throwing.
std::string read_file(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The start text is the only content given to the command, so what lands on the clipboard can be
// compared with it directly. The plural title is what the singular title test starts from.
std::shared_ptr<PelorinCommand> text_command(std::u16string start_text) {
  auto command = std::make_shared<PelorinCommand>(u"Copy Paths");
  command->set_start_text(std::move(start_text));
  return command;
}

// A command for at least one file whose file filter takes only .txt files.
std::shared_ptr<PelorinCommand> txt_files_command() {
  auto command = text_command(u"");
  command->set_show_rule(false, AtLeastOneFile);
  command->set_file_filter(
      true, u"",
      ItemFilter(ItemFilter::FilterMode::Extensions, ItemFilter::FilterAction::Include, u"txt"));
  return command;
}

class MenuCommandsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Assigning a new object drops the text, the two failure switches and the hook of the test
    // before. The hook matters most: it may hold references to local variables of a test that has
    // ended.
    fake_clipboard = FakeClipboard();
    platform::set_clipboard_backend(&fake_clipboard);
    resource_instance = ui_driver::dialog_resources();
    // A fatal failure here skips the test body, while `TearDown` still runs.
    ASSERT_NE(resource_instance, nullptr);
    NVConfigTest::install(test_support::windows_path(test_support::binary_folder()),
                          folder.windows_path(u"user"));
  }
  // Both settings are global to the program, so they are cleared here. This also ends the swap of
  // `resource_instance` made by the test of a dialog that cannot be shown.
  void TearDown() override {
    resource_instance = nullptr;
    platform::set_clipboard_backend(nullptr);
  }
  // GoogleTest builds a new fixture object for each test, so no test sees the files of another.
  // The member exists before `SetUp`, which already takes a path from it.
  test_support::TempFolder folder;
};

// Keeps the per-user confirmation switch as the test found it.
class SuppressValue {
public:
  SuppressValue() {
    // `had_` records whether there was a number to read, since 0 in `old_` could be either a
    // stored value or none.
    had_ = Registry(u"Pelorin").get_dword(MenuCommandPelorin::suppress_value, old_);
  }
  // Removes first, because the test may have left a value of its own. If none was found at the
  // start, none remains at the end.
  ~SuppressValue() {
    remove();
    if (had_) Registry(u"Pelorin").set_dword(MenuCommandPelorin::suppress_value, old_);
  }
  // Deletes the one value and leaves the key. The result is ignored because the value may already
  // be absent.
  void remove() {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, L"SOFTWARE\\Norvale Software\\Pelorin",
                       L"SuppressConfirmDlg");
  }
  // Writes the value with the wrong type, replacing a number if there is one. `sizeof(one)` is the
  // size in bytes with the closing NUL, as REG_SZ data requires.
  void set_string() {
    const wchar_t one[] = L"1";
    RegSetKeyValueW(HKEY_CURRENT_USER, L"SOFTWARE\\Norvale Software\\Pelorin",
                    L"SuppressConfirmDlg", REG_SZ, one, sizeof(one));
  }

private:
  std::uint32_t old_ = 0;
  bool had_ = false;
};

} // namespace

// The stored title is the same in both cases; "Copy Paths" loses its final "s" only for the
// context with one path.
TEST_F(MenuCommandsTest, TitleIsSingularForOneItem) {
  const MenuCommandPelorin node(text_command(u""), 0);
  TestContext one({u"C:\\a"});
  TestContext two({u"C:\\a", u"C:\\b"});
  EXPECT_EQ(node.title(one), u"Copy Path");
  EXPECT_EQ(node.title(two), u"Copy Paths");
}

// Checks the answer and also its cost. A rule that the item count can settle must not classify:
// `ExactlyOneFile` with two items is refused by the count, while with one item the kind has to be
// known.
TEST_F(MenuCommandsTest, ShowRuleAsksOnlyWhatItNeeds) {
  struct Case {
    ShowRule rule;
    std::size_t items;
    SelectionKinds kinds;
    bool visible;
    bool classified;
  };
  const SelectionKinds files{true, false, false};
  const SelectionKinds folders{false, true, false};
  // The first flag is set along with the third: this selection holds a link that also counts as a
  // file.
  const SelectionKinds links{true, false, true};
  const Case cases[] = {
      {AtLeastOneFile, 2, files, true, true},     {AtLeastOneFile, 2, folders, false, true},
      {AtLeastOneFolder, 1, folders, true, true}, {AtLeastOneLink, 1, links, true, true},
      {AtLeastOneItem, 3, folders, true, true},   {ExactlyOneFile, 2, files, false, false},
      {ExactlyOneFile, 1, files, true, true},     {ExactlyOneFolder, 1, files, false, true},
      {ExactlyOneLink, 2, links, false, false},   {ExactlyOneItem, 1, {}, true, false},
      {ExactlyOneItem, 2, files, false, false},   {MoreThanOneItem, 2, {}, true, false},
      {MoreThanOneItem, 1, files, false, false},
  };
  for (const auto &c : cases) {
    auto command = text_command(u"");
    command->set_show_rule(false, c.rule);
    const MenuCommandPelorin node(command, 0);
    std::vector<std::u16string> paths;
    // Gives the items distinct names: three items become C:\xa, C:\xb and C:\xc.
    for (std::size_t i = 0; i < c.items; ++i)
      paths.push_back(u"C:\\x" + std::u16string(1, u'a' + i));
    TestContext context(paths, c.kinds);
    EXPECT_EQ(node.is_visible(context), c.visible) << PelorinCommand::show_rule_name(c.rule);
    EXPECT_EQ(context.classify_calls > 0, c.classified) << PelorinCommand::show_rule_name(c.rule);
    // No filter is active: the paths are not fetched, whatever the rule.
    EXPECT_EQ(context.path_calls, 0) << PelorinCommand::show_rule_name(c.rule);
  }
}

TEST_F(MenuCommandsTest, PathsAreFetchedForAnActiveFilterOnlyWhenTheRuleHolds) {
  for (const bool rule_holds : {false, true}) {
    const MenuCommandPelorin node(txt_files_command(), 0);
    // When the rule is meant to fail, the flags become those of a folder, {false, true, false}, so
    // `AtLeastOneFile` is refused before the filter has any reason to ask for paths.
    TestContext context({u"C:\\a.txt"}, {rule_holds, !rule_holds, false});
    EXPECT_EQ(node.is_visible(context), rule_holds);
    EXPECT_EQ(context.path_calls > 0, rule_holds);
  }
}

TEST_F(MenuCommandsTest, FilterThatRejectsEveryFileHides) {
  const MenuCommandPelorin node(txt_files_command(), 0);
  // One accepted file is enough to show the entry. Both .csv files are rejected in the first
  // context, while b.txt carries the second although a.csv is rejected there too.
  TestContext csv({u"C:\\a.csv", u"C:\\b.csv"}, {true, false, false});
  TestContext txt({u"C:\\a.csv", u"C:\\b.txt"}, {true, false, false});
  EXPECT_FALSE(node.is_visible(csv));
  EXPECT_TRUE(node.is_visible(txt));
}

// A search that ran out of time has not shown that nothing matches, so the entry stays visible.
// Only a completed search without a match hides it.
TEST_F(MenuCommandsTest, AFilterSearchThatRanOutOfTimeShowsTheEntry) {
  const MenuCommandPelorin node(txt_files_command(), 0);
  for (const auto &[result, visible] :
       {std::pair{PathSearch::out_of_time, true}, std::pair{PathSearch::not_found, false},
        std::pair{PathSearch::found, true}}) {
    TestContext context({u"C:\\a.csv"}, {true, false, false});
    // The forced result replaces the real search, so `found` shows the entry even though a.csv
    // would not pass the .txt filter.
    context.search_result = result;
    EXPECT_EQ(node.is_visible(context), visible) << int(result);
  }
}

TEST_F(MenuCommandsTest, FactoriesServeTheirTypes) {
  // Has to come before the calls to `create_menu_command`, which rely on the factories registered
  // here.
  register_menu_commands(module_folder());
  struct Case {
    std::shared_ptr<const NVCommandBase> command;
    bool made;
  };
  using B = NVCommandBuiltin;
  // The second row has the type of a text command but is a builtin object, so the type alone is
  // not enough to get a node. Types without a menu entry here give null, not an exception.
  const Case cases[] = {
      {text_command(u""), true},
      {std::make_shared<B>(NVCommandBase::Pelorin, u"not a text command"), false},
      {std::make_shared<B>(NVCommandBase::MultiRename, u"Rename"), true},
      {std::make_shared<B>(NVCommandBase::PasteFilename, u"Paste"), true},
      {std::make_shared<B>(NVCommandBase::PasteFilenameNoExt, u"Paste"), true},
      {std::make_shared<B>(NVCommandBase::PelorinAndDelete, u"Delete"), true},
      {std::make_shared<B>(NVCommandBase::ExtractFolder, u"Extract"), false},
      {std::make_shared<B>(NVCommandBase::DeleteEmptyFolders, u"Empty"), false},
      {std::make_shared<B>(NVCommandBase::Configure, u"More Commands..."), true},
  };
  for (const auto &c : cases) {
    const MenuNodePtr node = create_menu_command(c.command, 4);
    EXPECT_EQ(node != nullptr, c.made) << c.command->command_type();
    if (node) {
      EXPECT_EQ(node->id(), 4);
    }
  }
  // Both paste types produce the same class and differ only in its flag. The type named for a file
  // name without extension is the one that keeps the extension of the selected file.
  auto paste = create_menu_command(std::make_shared<B>(NVCommandBase::PasteFilename, u"P"), 0);
  auto keep = create_menu_command(std::make_shared<B>(NVCommandBase::PasteFilenameNoExt, u"P"), 0);
  EXPECT_FALSE(std::dynamic_pointer_cast<MenuCommandPasteFilename>(paste)->keep_extension());
  EXPECT_TRUE(std::dynamic_pointer_cast<MenuCommandPasteFilename>(keep)->keep_extension());
}

TEST_F(MenuCommandsTest, PasteIsOfferedForAUsableFileNameOnly) {
  struct Case {
    const char *name;
    std::u16string clipboard;
    std::size_t items;
    bool visible;
  };
  // The length limit is tested on both sides, with 254 units accepted and 255 refused. The last
  // row has a usable name, so only the number of items can hide the entry.
  const Case cases[] = {
      {"plain name", u"report.txt", 1, true},
      {"254 units", std::u16string(254, u'n'), 1, true},
      {"255 units", std::u16string(255, u'n'), 1, false},
      {"colon", u"a:b", 1, false},
      {"line feed", u"a\nb", 1, false},
      {"empty", u"", 1, false},
      {"two items", u"report.txt", 2, false},
  };
  const MenuCommandPasteFilename node(
      std::make_shared<NVCommandBuiltin>(NVCommandBase::PasteFilename, u"Paste"), 0, false);
  for (const auto &c : cases) {
    ASSERT_TRUE(set_clipboard(c.clipboard)) << c.name;
    // A new context for each row is necessary: the answer about the clipboard is remembered in the
    // context, so a shared one would repeat the first row's result.
    TestContext context(std::vector<std::u16string>(c.items, u"C:\\old.csv"));
    EXPECT_EQ(node.is_visible(context), c.visible) << c.name;
  }
  // Tries each forbidden character alone behind a valid letter, so a gap in the check shows up by
  // itself. The message prints the code because a control character such as \x1f would not be
  // readable.
  for (const char16_t bad : std::u16string(u"\"*/:<>?\\|\x1f"))
    EXPECT_FALSE(is_usable_file_name(u"a" + std::u16string(1, bad))) << int(bad);
}

TEST_F(MenuCommandsTest, PasteLooksAtTheClipboardOncePerMenu) {
  ASSERT_TRUE(set_clipboard(u"report.txt"));
  TestContext context({u"C:\\old.csv"});
  EXPECT_TRUE(clipboard_holds_file_name(context));
  ASSERT_TRUE(set_clipboard(u"a:b"));
  // Still true although the text is now "a:b": the second call gives the answer kept from the
  // first.
  EXPECT_TRUE(clipboard_holds_file_name(context));
}

TEST_F(MenuCommandsTest, PasteRenamesWholeOrKeepingTheExtension) {
  struct Case {
    bool keep_extension;
    const char16_t *expected;
  };
  // With "new" on the clipboard and old.csv selected, keeping the extension gives new.csv;
  // otherwise the clipboard text is the whole new name.
  for (const Case &c : {Case{true, u"new.csv"}, Case{false, u"new"}}) {
    const fs::path old_file = folder.write_file(u"old.csv", "data");
    const MenuCommandPasteFilename node(
        std::make_shared<NVCommandBuiltin>(NVCommandBase::PasteFilename, u"Paste"), 0,
        c.keep_extension);
    ASSERT_TRUE(set_clipboard(u"new"));
    TestContext context({test_support::windows_path(old_file)});
    node.invoke(context);
    EXPECT_FALSE(fs::exists(old_file)) << c.keep_extension;
    EXPECT_EQ(read_file(folder.path() / fs::path(std::u16string(c.expected))), "data");
    // Empties the folder again, so the next round starts with only its own old.csv.
    fs::remove(folder.path() / fs::path(std::u16string(c.expected)));
  }
}

TEST_F(MenuCommandsTest, PasteRefusesWhatWouldLoseOrMangleAFile) {
  const fs::path old_file = folder.write_file(u"old.csv", "old");
  const fs::path taken = folder.write_file(u"taken.csv", "taken");
  // The extension is kept, so the text "taken" further down turns into taken.csv and meets the
  // existing file.
  const MenuCommandPasteFilename node(
      std::make_shared<NVCommandBuiltin>(NVCommandBase::PasteFilenameNoExt, u"Paste"), 0, true);
  TestContext context({test_support::windows_path(old_file)});
  // The clipboard changed to something unusable after the menu was shown.
  ASSERT_TRUE(set_clipboard(u"bad:name"));
  // `invoke` must check the clipboard text again at the time of the click and not rely on what was
  // true when the menu was built.
  EXPECT_THROW(node.invoke(context), std::runtime_error);
  // A name already taken in the folder is never replaced.
  ASSERT_TRUE(set_clipboard(u"taken"));
  EXPECT_THROW(node.invoke(context), std::exception);
  // Reading both files shows that the source was not moved and the target was not overwritten.
  EXPECT_EQ(read_file(old_file), "old");
  EXPECT_EQ(read_file(taken), "taken");
}

TEST_F(MenuCommandsTest, CopyAndDeletePutsTheNameFirstThenDeletes) {
  const fs::path file = folder.write_file(u"gone soon.txt", "x");
  const MenuCommandPelorinAndDelete node(
      std::make_shared<NVCommandBuiltin>(NVCommandBase::PelorinAndDelete, u"Copy and delete"), 0);
  TestContext context({test_support::windows_path(file)});
  EXPECT_TRUE(node.is_visible(context));
  bool existed_when_copied = false;
  // Runs inside `set_text`, so it records whether the file was still there at the moment of the
  // copy. Had the deletion come first, this would become false.
  fake_clipboard.on_set = [&] { existed_when_copied = fs::exists(file); };
  std::atomic<bool> finished{false};
  // Works beside the test's thread, because `invoke` does not return while a confirmation is open.
  // The loop keeps answering dialogs until `finished` is set.
  Helper confirm([&] {
    // Answer a confirmation the shell may ask for.
    ui_driver::wait_until([&] {
      if (finished) return true;
      ui_driver::answer_own_dialogs(IDYES);
      return false;
    });
  });
  node.invoke(context);
  // Must be set before the join, since it is what tells the helper to stop waiting.
  finished = true;
  confirm.join();
  EXPECT_EQ(clipboard_text(), u"gone soon.txt");
  EXPECT_TRUE(existed_when_copied);
  EXPECT_FALSE(fs::exists(file));
}

// Watches, while it lives, for the confirmation that tells of a copy (the
// dialog with its counts), and closes it.
class ConfirmationWatch {
public:
  ConfirmationWatch()
      : helper_([this] {
          // The title alone is not enough: a box counts only once its counts field has text.
          // `confirmed_` is set before the button is pressed, so the flag is already true when the
          // command resumes.
          ui_driver::wait_until([this] {
            HWND box = ui_driver::find_dialog(L"Pelorin");
            if (box != nullptr && !ui_driver::item_text(box, IDC_COUNTS).empty()) {
              confirmed_ = true;
              ui_driver::press(box, IDOK);
            }
            return finished_.load();
          });
        }) {}
  ~ConfirmationWatch() { stop(); }
  // Whether a confirmation was shown until now.
  bool confirmed() {
    stop();
    return confirmed_;
  }

private:
  // Runs twice when a test calls `confirmed()`, the second time from the destructor, so
  // `Helper::join` has to accept a repeated call.
  void stop() {
    finished_ = true;
    helper_.join();
  }
  std::atomic<bool> finished_{false};
  std::atomic<bool> confirmed_{false};
  // Stays the last member: members are built in the order of declaration, and the helper uses both
  // flags as soon as it starts.
  Helper helper_;
};

TEST_F(MenuCommandsTest, FailedCopyIsReportedAndNothingFollows) {
  SuppressValue suppress;
  // With suppression on, no confirmation would appear in any case and the watch below would prove
  // nothing.
  suppress.remove();
  struct Case {
    const char *name;
    bool can_open;
    bool can_store;
  };
  // The two rows fail at different steps: the first cannot open the clipboard, the second opens it
  // but has its text refused.
  const Case cases[] = {{"clipboard held by another window", false, true},
                        {"text refused", true, false}};
  for (const auto &c : cases) {
    const fs::path file = folder.write_file(u"stays.txt", "x");
    TestContext context({test_support::windows_path(file)});
    fake_clipboard.can_open = c.can_open;
    fake_clipboard.can_store = c.can_store;
    const MenuCommandPelorinAndDelete delete_node(
        std::make_shared<NVCommandBuiltin>(NVCommandBase::PelorinAndDelete, u"Copy and delete"), 0);
    EXPECT_THROW(delete_node.invoke(context), std::runtime_error) << c.name;
    // The file must outlive a failed copy, because its name would otherwise be lost along with it.
    EXPECT_TRUE(fs::exists(file)) << c.name;

    // The text command: no confirmation claims a copy that did not happen.
    const MenuCommandPelorin text_node(text_command(u"text"), 0);
    ConfirmationWatch watch;
    EXPECT_THROW(text_node.invoke(context), std::runtime_error) << c.name;
    EXPECT_FALSE(watch.confirmed()) << c.name;
  }
}

// A text that cannot go whole to the clipboard (a NUL would end it there) is
// told as a refused copy, and the clipboard keeps what it held.
TEST_F(MenuCommandsTest, ATextHoldingNulIsNotCopiedCutShort) {
  SuppressValue suppress;
  suppress.remove();
  fake_clipboard.text = u"kept";
  TestContext context({test_support::windows_path(folder.write_file(u"a.txt", "x"))});
  // The length 9 is given explicitly and covers "cut", the NUL, "here" and the space. Built from
  // the literal alone, the string would end at the NUL and hold only "cut".
  const MenuCommandPelorin node(text_command(std::u16string(u"cut\0here ", 9)), 0);
  ConfirmationWatch watch;
  // Catches by hand because the message matters too, which `EXPECT_THROW` would not compare.
  try {
    node.invoke(context);
    ADD_FAILURE() << "copied";
  } catch (const std::runtime_error &error) {
    EXPECT_STREQ(error.what(), "Failed to copy text to Windows clipboard");
  }
  EXPECT_FALSE(watch.confirmed());
  EXPECT_EQ(clipboard_text(), u"kept");
}

TEST_F(MenuCommandsTest, MultiRenameCallsTheLibraryWithTheSelection) {
  folder.write_file(u"one.txt", "1");
  folder.write_file(u"two \u00e9.txt", "2");
  // Neither alphabetical nor in the order the files were written, so a library that sorted the
  // list would be noticed. The accented letter checks that names arrive as Unicode.
  const std::vector<std::u16string> paths = {folder.windows_path(u"two \u00e9.txt"),
                                             folder.windows_path(u"one.txt")};
  TestContext context(paths);
  const auto builtin = std::make_shared<NVCommandBuiltin>(NVCommandBase::MultiRename, u"Rename");
  // The real library, built beside the tests.
  const std::wstring bin = ui_driver::program_folder();
  // Takes the folder of the library, not its full path. Copying unit by unit is enough, since
  // `wchar_t` and `char16_t` are both 16 bits wide on Windows.
  const TessalyCommand node(builtin, 0, std::u16string(bin.begin(), bin.end()));
  EXPECT_TRUE(node.is_visible(context));
  // The library's dialog lists the selection it was handed, in its order.
  std::vector<std::wstring> rows;
  ui_driver::Helper helper([&] {
    HWND dialog = ui_driver::wait_for_dialog(L"Multi Rename");
    if (dialog == nullptr) return;
    HWND list = GetDlgItem(dialog, 1503);
    // Rows may still be arriving when the dialog is found, so the list is read only after both are
    // in.
    ui_driver::wait_until([&] { return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == 2; });
    rows = ui_driver::list_texts(list);
    // Cancelling closes the dialog without renaming, so `invoke` can return.
    ui_driver::press(dialog, IDCANCEL);
  });
  node.invoke(context);
  // `rows` is written by the helper, so it may be read only after the join.
  helper.join();
  EXPECT_EQ(rows, (std::vector<std::wstring>{L"two \u00e9.txt", L"one.txt"}));
  // The library is not kept loaded after the call.
  EXPECT_EQ(GetModuleHandleW((bin + L"Tessaly.dll").c_str()), nullptr);

  // Without the library beside the extension nothing happens: no dialog, no wait.
  const TessalyCommand missing(builtin, 0, folder.windows_path() + u"\\");
  missing.invoke(context);
  EXPECT_EQ(ui_driver::find_dialog(L"Multi Rename"), nullptr);
}

namespace {

// Points the menu entries at a test listener for the life of the object.
class TestConfigureWindow {
public:
  // `name_` is declared before `listener_` and is therefore ready when the listener is built with
  // it. The link gets the same name, an application path that leads nowhere, and a sleep that
  // returns at once.
  TestConfigureWindow() : listener_(name_, 1) {
    ConfigureLink link;
    link.pipe_name = name_;
    link.app_path = [] { return std::u16string(u"C:\\nowhere\\PelorinConfigure.exe"); };
    link.sleep = [](DWORD) {};
    set_default_configure_link(std::move(link));
  }
  // The default link is global, so the real pipe name, application path and sleep are put back.
  // The destructor body runs before the members are destroyed, so the entries stop pointing at the
  // listener while it still exists.
  ~TestConfigureWindow() {
    set_default_configure_link(ConfigureLink{configure_pipe_name, default_configure_app_path,
                                             [](DWORD ms) { Sleep(ms); }});
  }
  // Gives an empty string when nothing arrived, so a missing message shows up as a failed
  // comparison and not as access to an empty list.
  std::string received() {
    const auto &messages = listener_.messages();
    return messages.empty() ? std::string() : messages.front();
  }

private:
  std::u16string name_ = test_pipe::unique_name();
  test_pipe::Listener listener_;
};

} // namespace

TEST_F(MenuCommandsTest, CtrlClickSendsTheEntryPositionInsteadOfRunning) {
  TestConfigureWindow window;
  ASSERT_TRUE(set_clipboard(u"before"));
  const MenuCommandPelorin node(text_command(u"never copied"), 3);
  // The quotes and backslashes test the JSON escaping: each backslash is expected doubled and each
  // quote with a backslash in front.
  TestContext context({u"C:\\data\\a \"b\".txt", u"C:\\data\\c"});
  {
    // The inner block limits how long CTRL counts as held, so the key is released before the
    // checks run.
    ui_driver::ControlHeld ctrl;
    node.invoke(context);
  }
  EXPECT_EQ(window.received(),
            R"({"paths":["C:\\data\\a \"b\".txt","C:\\data\\c"],"commandIndex":3})");
  // The old text shows that the command itself did not run: the message took the place of the
  // copy.
  EXPECT_EQ(clipboard_text(), u"before");
}

TEST_F(MenuCommandsTest, MoreCommandsSendsNoEntryEvenWithCtrl) {
  TestConfigureWindow window;
  const MenuCommandPelorinOptions own(
      std::make_shared<NVCommandBuiltin>(NVCommandBase::Configure, u"More Commands..."), -1);
  TestContext context({u"C:\\data"});
  {
    ui_driver::ControlHeld ctrl;
    own.invoke(context);
  }
  EXPECT_EQ(window.received(), R"({"paths":["C:\\data"],"commandIndex":-1})");
}

TEST_F(MenuCommandsTest, StoredMoreCommandsEntryOpensOnNoEntry) {
  TestConfigureWindow window;
  const MenuCommandPelorinOptions stored(
      std::make_shared<NVCommandBuiltin>(NVCommandBase::Configure, u"More Commands..."), 5);
  TestContext context({u"C:\\data"});
  stored.invoke(context);
  // The entry sits at position 5 but must send -1, because it opens the window without pointing at
  // an entry.
  EXPECT_EQ(window.received(), R"({"paths":["C:\\data"],"commandIndex":-1})");
}

TEST_F(MenuCommandsTest, TextCommandCopiesAndConfirmsUntilSuppressed) {
  SuppressValue suppress;
  suppress.remove();
  const fs::path file = folder.write_file(u"a.txt", "a");

  struct Run {
    const char *name;
    const char16_t *text;
    bool string_value;
    bool expect_dialog;
    bool check_box;
    const wchar_t *counts;
  };
  // The order matters: the first run ticks the box, and the second is silent only because of the
  // value this stored. The later runs replace that value with a string. Both "line one" and "line
  // two" have 8 characters, and the line feed makes 17; empty text counts as 0 lines, not 1.
  const Run runs[] = {
      {"first run confirms and is told to stop", u"line one\nline two", false, true, true,
       L"Characters: 17  |  Lines: 2"},
      {"suppressed run copies silently", u"line one\nline two", false, false, false, L""},
      {"a string value does not suppress", u"line one\nline two", true, true, false,
       L"Characters: 17  |  Lines: 2"},
      {"empty text empties the clipboard", u"", true, true, false, L"Characters: 0  |  Lines: 0"},
  };
  for (const auto &run : runs) {
    if (run.string_value) suppress.set_string();
    const MenuCommandPelorin node(text_command(run.text), 0);
    // A known earlier text makes the copy visible, above all in the last run, where "old" has to
    // give way to empty text.
    ASSERT_TRUE(set_clipboard(u"old"));
    std::atomic<bool> finished{false};
    bool shown = false;
    std::wstring counts;
    Helper helper([&] {
      HWND box = nullptr;
      // Ends in one of two ways: the dialog is there with its counts filled in, or the command has
      // returned without one, as in the suppressed run.
      ui_driver::wait_until([&] {
        return finished || ((box = ui_driver::find_dialog(L"Pelorin")) != nullptr &&
                            !ui_driver::item_text(box, IDC_COUNTS).empty());
      });
      if (box == nullptr || finished) return;
      shown = true;
      counts = ui_driver::item_text(box, IDC_COUNTS);
      if (run.check_box) ui_driver::check(box, IDC_DONT_SHOW_AGAIN);
      // A sent message returns only after the dialog's thread has handled it, so the dialog has
      // had a turn at its messages before OK is pressed.
      SendMessageW(box, WM_NULL, 0, 0);
      ui_driver::press(box, IDOK);
    });
    TestContext context({test_support::windows_path(file)});
    node.invoke(context);
    // Releases the helper in the silent run, where no dialog will end its wait. `shown` and
    // `counts` are read only after the join.
    finished = true;
    helper.join();
    EXPECT_EQ(clipboard_text(), run.text) << run.name;
    EXPECT_EQ(shown, run.expect_dialog) << run.name;
    EXPECT_EQ(counts, run.counts) << run.name;
    if (run.check_box) {
      // Ticking the box must store the number 1, the value the next run depends on.
      std::uint32_t stored = 0;
      EXPECT_TRUE(Registry(u"Pelorin").get_dword(MenuCommandPelorin::suppress_value, stored));
      EXPECT_EQ(stored, 1u);
    }
  }
}

TEST_F(MenuCommandsTest, ChecksumComparisonCancelKeepsTheClipboard) {
  SuppressValue suppress;
  suppress.remove();
  const fs::path file = folder.write_file(u"abc.txt", "abc");
  auto command = std::make_shared<PelorinCommand>(u"SHA-256");
  auto part = std::make_shared<ItemPartChecksum>();
  part->set_checksum_type(ChecksumType::SHA256);
  // The checksum of the file is the command's only content, which is what leads to the comparison
  // dialog in place of the usual confirmation.
  command->file_parts()->push_back(part);
  const MenuCommandPelorin node(command, 0);
  const std::u16string digest_upper =
      u"BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";
  // The digest stands behind a label. The dialog is expected to find it there and show it without
  // the label, its upper case unchanged.
  ASSERT_TRUE(set_clipboard(u"SHA-256: " + digest_upper));
  std::wstring verdict, from_clipboard;
  Helper helper([&] {
    HWND box = ui_driver::wait_for_dialog(L"Pelorin: Checksum comparison");
    if (box == nullptr) return;
    verdict = ui_driver::item_text(box, IDC_MATCH_RESULT);
    from_clipboard = ui_driver::item_text(box, IDC_CLIPBOARD_CHECKSUM);
    ui_driver::press(box, IDCANCEL);
  });
  TestContext context({test_support::windows_path(file)});
  // Cancel is an ordinary outcome: `invoke` returns without throwing, and the clipboard keeps its
  // whole text, label included.
  node.invoke(context);
  helper.join();
  EXPECT_EQ(verdict, L"MATCH");
  EXPECT_EQ(from_clipboard, std::wstring(digest_upper.begin(), digest_upper.end()));
  EXPECT_EQ(clipboard_text(), u"SHA-256: " + digest_upper);
}

TEST_F(MenuCommandsTest, PathThatCannotBecomeAnItemIsReportedAndNothingIsCopied) {
  const MenuCommandPelorin node(text_command(u"text"), 0);
  ASSERT_TRUE(set_clipboard(u"old"));
  // The file is never created. The start text alone would not need it, yet the command must fail
  // before it touches the clipboard.
  TestContext context({folder.windows_path(u"missing.txt")});
  EXPECT_THROW(node.invoke(context), std::exception);
  EXPECT_EQ(clipboard_text(), u"old");
}

TEST_F(MenuCommandsTest, DialogThatCannotBeShownIsReportedNotTakenForCancel) {
  const fs::path file = folder.write_file(u"a.txt", "a");
  const MenuCommandPelorin node(text_command(u"text"), 0);
  ASSERT_TRUE(set_clipboard(u"old"));
  // A module without the dialog templates.
  resource_instance = GetModuleHandleW(nullptr);
  TestContext context({test_support::windows_path(file)});
  // The exception tells this failure apart from a cancelled dialog, which returns quietly. The old
  // text shows that nothing was copied before the dialog failed.
  EXPECT_THROW(node.invoke(context), std::exception);
  EXPECT_EQ(clipboard_text(), u"old");
}
