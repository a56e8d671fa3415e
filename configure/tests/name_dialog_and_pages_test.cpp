// The command name dialog, the empty-list page and the built-in command page.
#include "configure/editor/builtin_command_info.h"
#include "configure/editor/builtin_commands_main_widget.h"
#include "configure/lists/change_command_name_dlg.h"

#include "commands/pelorin_command.h"
#include "core/items_set.h"
#include "core/tests/test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The command has no singular name, so the field stays empty and the suggestion appears as its
// placeholder: "Copy Folders" gives "Copy Folder". Typing a new name changes the suggestion
// without filling the field.
TEST(ChangeCommandNameDlg, TheSingularSuggestionFollowsTheName) {
  PelorinCommand command(u"Copy Folders");
  ChangeCommandNameDlg dialog(command, nullptr);
  EXPECT_EQ(dialog.singular_name_edit()->text(), "");
  EXPECT_EQ(dialog.singular_name_edit()->placeholderText(), "Copy Folder");
  dialog.name_edit()->clear();
  QTest::keyClicks(dialog.name_edit(), "Full Paths");
  EXPECT_EQ(dialog.singular_name_edit()->placeholderText(), "Full Path");
  EXPECT_GE(dialog.minimumWidth(), 500);
}

// The dialog hands back the names and leaves the command as it is. After accept() name() gives the
// text of the field; after reject() it is empty, even though " New " had been typed.
TEST(ChangeCommandNameDlg, OkReturnsBothNamesAsTypedAndCancelReturnsNothing) {
  PelorinCommand command(u"Reports");
  command.set_name1(u"Report");
  {
    ChangeCommandNameDlg dialog(command, nullptr);
    dialog.accept();
    EXPECT_EQ(dialog.name(), "Reports");
    EXPECT_EQ(dialog.singular_name(), "Report");
  }
  ChangeCommandNameDlg dialog(command, nullptr);
  dialog.name_edit()->setText(" New ");
  dialog.reject();
  EXPECT_EQ(dialog.name(), "");
  EXPECT_EQ(command.name(), u"Reports");
}

struct ShownCase {
  int type;
  int files;
  int folders;
  bool shown;
};

class BuiltinShown : public ::testing::TestWithParam<ShownCase> {};

TEST_P(BuiltinShown, OfferedForTheItems) {
  const ShownCase &c = GetParam();
  test_support::TempFolder folder;
  NVItemsSet items;
  // The names are f0, f1 and so on, made by adding the index to the character 0, so a count has to
  // stay at 10 or below to give digits.
  for (int i = 0; i < c.files; ++i)
    items.add(test_support::windows_path(
        folder.write_file(u"f" + std::u16string(1, char16_t(u'0' + i)), "x")));
  for (int i = 0; i < c.folders; ++i)
    items.add(test_support::windows_path(
        folder.make_folder(u"d" + std::u16string(1, char16_t(u'0' + i)))));
  EXPECT_EQ(BuiltinCommandInfo::is_shown_for(c.type, items), c.shown);
}

// Type 2 is offered for a single item, file or folder, but not for two files. Type 1 is refused
// for one file and offered for two items. Type 4 takes a file but not a folder, and type 5 needs
// more than a lone file. The unknown type 42 is shown.
INSTANTIATE_TEST_SUITE_P(Table, BuiltinShown,
                         ::testing::Values(ShownCase{2, 1, 0, true}, ShownCase{2, 0, 1, true},
                                           ShownCase{2, 2, 0, false}, ShownCase{1, 1, 0, false},
                                           ShownCase{1, 1, 1, true}, ShownCase{1, 0, 2, true},
                                           ShownCase{4, 1, 0, true}, ShownCase{4, 0, 1, false},
                                           ShownCase{5, 1, 0, false}, ShownCase{5, 1, 1, true},
                                           ShownCase{7, 0, 1, true}, ShownCase{42, 2, 0, true}));

TEST(BuiltinCommandsMainWidget, DescribesTheEntryByItsType) {
  BuiltinCommandsMainWidget page(nullptr);
  // The heading comes from the type, so the command's own name, "Mine", does not appear in it.
  page.show_description(NVCommandBuiltin(NVCommandBase::Configure, u"Mine"));
  EXPECT_TRUE(
      page.description_label()->text().startsWith("<h3>More Commands...</h3><p>Opens this dialog"));
  EXPECT_FALSE(page.description_label()->text().contains("<i>Only shown"));
  page.show_description(NVCommandBuiltin(NVCommandBase::PasteFilename, u""));
  EXPECT_TRUE(page.description_label()->text().contains(
      "<p><i>Only shown if exactly one file is selected and"));
  page.show_description(NVCommandBuiltin(static_cast<NVCommandBase::CommandType>(8), u""));
  EXPECT_TRUE(page.description_label()->text().contains("Invalid"));
  EXPECT_TRUE(page.description_label()->text().contains("Error: invalid command type."));
}

TEST(BuiltinCommandInfo, TheGalleryListsFiveEntries) {
  std::vector<int> types;
  for (const auto &info : BuiltinCommandInfo::listed_commands())
    types.push_back(info.type);
  EXPECT_EQ(types, std::vector<int>({1, 2, 3, 4, 7}));
  // Type 5 is not among the listed entries, yet it can still be looked up by its number.
  EXPECT_EQ(BuiltinCommandInfo::for_type(5).singular_name, "Extract Folder");
}

} // namespace
