// The window's list actions: new, duplicate with its copy names, delete, move
// between the lists, the gallery's add and select; each one undo step.
#include "configure/app/main_app_ui.h"
#include "configure/lists/commands_list_controller.h"
#include "configure/tests/window_fixture.h"

#include "commands/pelorin_command.h"
#include "configure/app/qt_text.h"

#include <QItemSelectionModel>
#include <QTabWidget>
#include <QUndoStack>

namespace {

using namespace window_test;

// Built during static initialisation, before any fixture's SetUp runs, so it can't depend on state
// that a fixture prepares.
const std::string more_commands = builtin_command("Configure", "More Commands...");

// The existing names become the menu's text commands, while name belongs to a separate command
// that is never put in a list. The title becomes part of the test's name, so it must be unique
// within the table and hold only letters, digits or underscores.
struct CopyNameCase {
  const char *title;
  const char *name;
  std::vector<const char *> existing;
  const char *expected;
};

class CopyName : public WindowTest, public ::testing::WithParamInterface<CopyNameCase> {};

TEST_P(CopyName, UniqueCopyName) {
  const CopyNameCase &c = GetParam();
  std::vector<std::string> menu{more_commands};
  for (const char *name : c.existing)
    menu.push_back(text_command(name));
  // The commands must be written before open_window, since the window takes its lists from them.
  write_user_commands(menu);
  PelorinCommand command{to_u16string(QString::fromUtf8(c.name))};
  // The command is renamed in place; the window is needed because the result depends on the names
  // in its lists.
  open_window().make_unique_copy_name(command);
  EXPECT_EQ(to_qstring(command.name()), QString::fromUtf8(c.expected));
}

// A suffix already on the name is stripped and its number counted on, even when nothing in the
// list clashes: "Report   (Copy)" against an otherwise empty menu gives "Report (Copy 2)", not
// "Report (Copy)". A number too large for 64 bits, such as 99999999999999999999, can't be counted
// on, so numbering falls back to 2.
INSTANTIATE_TEST_SUITE_P(
    Vectors, CopyName,
    ::testing::Values(
        CopyNameCase{"First", "Report", {"Report"}, "Report (Copy)"},
        CopyNameCase{"Second", "Report", {"Report", "Report (Copy)"}, "Report (Copy 2)"},
        CopyNameCase{"FromANumberedCopy",
                     "Report (Copy 2)",
                     {"Report", "Report (Copy 2)"},
                     "Report (Copy 3)"},
        CopyNameCase{"FromALowerCaseCopy", "Report (copy)", {"Report (copy)"}, "Report (Copy 2)"},
        CopyNameCase{"NamesCompareIgnoringCase", "Report", {"report (copy)"}, "Report (Copy 2)"},
        CopyNameCase{"EmptyName", "", {}, " (Copy)"},
        CopyNameCase{"SpacesBeforeTheSuffixGo", "Report   (Copy)", {}, "Report (Copy 2)"},
        CopyNameCase{"AHugeNumberStartsAgainAtTwo",
                     "Report (Copy 99999999999999999999)",
                     {},
                     "Report (Copy 2)"}),
    [](const auto &info) { return std::string(info.param.title); });

// Only "Reports (Copy)" is taken, yet name1 also becomes "Report (Copy 2)": the number is settled
// once and applied to both forms, so they can't drift apart.
TEST_F(WindowTest, TheSingularNameTakesTheSameSuffix) {
  write_user_commands({more_commands, text_command("Reports (Copy)")});
  PelorinCommand command{u"Reports"};
  command.set_name1(u"Report");
  open_window().make_unique_copy_name(command);
  EXPECT_EQ(command.name(), u"Reports (Copy 2)");
  EXPECT_EQ(command.name1(), u"Report (Copy 2)");
}

class ListActions : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    // The tests rely on these positions: menu rows 0 to 3 are A, B, Paste and More Commands...,
    // and library rows 0 to 4 are L1 to L5. Tab 0 shows the menu and tab 1 the library.
    write_user_commands({text_command("A"), text_command("B"),
                         builtin_command("PasteFilename", "Paste"), more_commands},
                        {text_command("L1"), text_command("L2"), text_command("L3"),
                         text_command("L4"), text_command("L5")});
    open_window();
    menu = window().menu_controller();
    library = window().library_controller();
    stack = window().undo_stack();
  }
  // These three pointers are borrowed from the window and are set only once open_window has run.
  CommandsListController *menu = nullptr;
  CommandsListController *library = nullptr;
  QUndoStack *stack = nullptr;
};

TEST_F(ListActions, NewInsertsAnUnnamedCommandBelowTheCurrentRow) {
  menu->select(1);
  window().new_command_btn_pressed();
  EXPECT_EQ(stack->undoText(), "New Command");
  EXPECT_EQ(menu->current_index(), 2);
  EXPECT_EQ(menu->current_command()->name(), u"");
  EXPECT_EQ(menu->current_command()->command_type(), NVCommandBase::Pelorin);
  stack->undo();
  EXPECT_EQ(names_of(menu->commands()), QStringList({"A", "B", "Paste", "More Commands..."}));
  EXPECT_EQ(menu->current_index(), 1);
}

TEST_F(ListActions, DuplicatingAnEditedCommandPutsTheEditsOnTheCopyAndRevertsTheSource) {
  auto &source = static_cast<PelorinCommand &>(*menu->command_at(0));
  // This edit goes straight to the command and leaves no undo step of its own, so undoing the
  // duplication has to bring it back.
  source.set_separator(u" | ");
  ASSERT_TRUE(source.is_modified());
  window().duplicate_command_btn_pressed();
  EXPECT_EQ(stack->undoText(), "Duplicate Command");
  EXPECT_EQ(names_of(menu->commands()).mid(0, 3), QStringList({"A", "A (Copy)", "B"}));
  EXPECT_EQ(menu->current_index(), 1);
  auto *duplicate = static_cast<PelorinCommand *>(menu->command_at(1).get());
  EXPECT_EQ(duplicate->separator(), u" | ");
  EXPECT_TRUE(duplicate->is_modified());
  // The copy has no original to revert to, yet it still counts as modified.
  EXPECT_EQ(duplicate->original(), nullptr);
  EXPECT_FALSE(menu->command_at(0)->is_modified());

  stack->undo();
  EXPECT_EQ(menu->commands().size(), 4u);
  // Row 0 is looked up again instead of using source, so the check doesn't depend on undo keeping
  // the same object there.
  EXPECT_EQ(static_cast<PelorinCommand &>(*menu->command_at(0)).separator(), u" | ");
  EXPECT_EQ(menu->current_index(), 0);
}

TEST_F(ListActions, SelectingABuiltinWithTextCommandsMovesNothing) {
  // Row 1 is the text command B and row 2 the builtin Paste; a single builtin in the selection
  // blocks the whole move, B included.
  select_rows(menu, {1, 2});
  const int steps = stack->count();
  window().move_commands_to_other_list();
  EXPECT_EQ(stack->count(), steps);
}

TEST_F(ListActions, MovingTheLastTwoLibraryRowsAppendsThemToTheMenu) {
  window().main_app_ui()->set_active_tab(1);
  library->select(4);
  select_rows(library, {3, 4});
  window().move_commands_to_other_list();
  EXPECT_EQ(stack->undoText(), "Move Command");
  EXPECT_EQ(names_of(menu->commands()),
            QStringList({"A", "B", "Paste", "More Commands...", "L4", "L5"}));
  // The first moved row, L4, becomes current in the menu at 4, while the library falls back to row
  // 2, its last remaining row. The active tab stays on the library.
  EXPECT_EQ(menu->current_index(), 4);
  EXPECT_EQ(names_of(library->commands()), QStringList({"L1", "L2", "L3"}));
  EXPECT_EQ(library->current_index(), 2);
  EXPECT_EQ(window().active_tab(), 1);

  stack->undo();
  EXPECT_EQ(names_of(library->commands()), QStringList({"L1", "L2", "L3", "L4", "L5"}));
  EXPECT_EQ(library->current_index(), 4);
  EXPECT_EQ(menu->commands().size(), 4u);
  EXPECT_EQ(menu->current_index(), 0);
}

TEST_F(ListActions, MovingWithoutASelectionDoesNothing) {
  // clearSelection leaves the current row in place, so this shows that the move goes by the
  // selected rows and not by the current one.
  menu->selection_model()->clearSelection();
  const int steps = stack->count();
  window().move_commands_to_other_list();
  EXPECT_EQ(stack->count(), steps);
}

TEST_F(ListActions, ABuiltinFromTheGalleryGoesToTheMenuListAndItsTab) {
  window().main_app_ui()->set_active_tab(1);
  window().on_gallery_add_command(
      std::make_shared<NVCommandBuiltin>(NVCommandBase::MultiRename, u"Multi Rename"));
  EXPECT_EQ(stack->undoText(), "Add Gallery Command");
  EXPECT_EQ(window().active_tab(), 0);
  // The window's own active tab and the tab widget are checked separately because both must follow
  // the switch.
  EXPECT_EQ(window().main_app_ui()->tab_widget()->currentIndex(), 0);
  EXPECT_EQ(menu->current_index(), 1);
  EXPECT_EQ(menu->current_command()->command_type(), NVCommandBase::MultiRename);
  EXPECT_EQ(library->commands().size(), 5u);
}

TEST_F(ListActions, ATextCommandFromTheGalleryGoesToTheActiveList) {
  window().main_app_ui()->set_active_tab(1);
  library->select(2);
  window().on_gallery_add_command(std::make_shared<PelorinCommand>(u"G"));
  EXPECT_EQ(window().active_tab(), 1);
  // The new command lands below the current row 2, at row 3. QStringList::value gives an empty
  // string if the row is missing, so a failed insert fails the comparison instead of asserting
  // inside Qt.
  EXPECT_EQ(names_of(library->commands()).value(3), "G");
  EXPECT_EQ(library->current_index(), 3);
}

TEST_F(ListActions, SelectingAnExistingCommandFromTheGalleryPushesNothing) {
  window().gallery_btn_pressed();
  ASSERT_TRUE(window().main_app_ui()->is_gallery_shown());
  const int steps = stack->count();
  window().on_gallery_select_existing_command(1, 3);
  EXPECT_FALSE(window().main_app_ui()->is_gallery_shown());
  EXPECT_EQ(window().active_tab(), 1);
  EXPECT_EQ(library->current_index(), 3);
  // Library rows end at 4, so row 9 is out of range and the current row stays at 3.
  window().on_gallery_select_existing_command(1, 9);
  EXPECT_EQ(library->current_index(), 3);
  EXPECT_EQ(stack->count(), steps);
}

TEST_F(ListActions, TheDeleteButtonDeletesTheSelectedRowsOfTheActiveList) {
  // No tab has been switched here, so the menu is the active list and its rows are the ones
  // deleted.
  select_rows(menu, {0, 1});
  window().delete_command_btn_pressed();
  EXPECT_EQ(stack->undoText(), "Delete Command");
  EXPECT_EQ(names_of(menu->commands()), QStringList({"Paste", "More Commands..."}));
}

} // namespace
