// The undo steps of the command lists: each restores both the list and the
// current row, and a step's redo is how its change is first made.
#include "configure/editor/pelorin_controller.h"
#include "configure/editor/undo_discard_changes.h"
#include "configure/lists/commands_list_controller.h"
#include "configure/lists/undo_change_stored_commands_list.h"
#include "configure/lists/undo_move_command_between_lists.h"
#include "configure/lists/undo_select_stored_command.h"
#include "configure/tests/window_fixture.h"

#include "commands/pelorin_command.h"

#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QUndoStack>

namespace {

using namespace window_test;

// Each test starts with six menu rows, A to E at indexes 0 to 4 and a built-in command at 5, one
// library row L1, and row 0 current. The pointers come from the open window, so they must be
// fetched again if a test reopens it.
class UndoSteps : public WindowTest {
protected:
  void SetUp() override {
    // The base call comes first because it clears the user files; commands written before it would
    // be lost.
    WindowTest::SetUp();
    write_user_commands({text_command("A"), text_command("B"), text_command("C"), text_command("D"),
                         text_command("E"), builtin_command("Configure", "More Commands...")},
                        {text_command("L1")});
    open_window();
    menu = window().menu_controller();
    stack = window().undo_stack();
  }
  CommandsListController *menu = nullptr;
  QUndoStack *stack = nullptr;
};

TEST_F(UndoSteps, UndoingADeleteBringsBackTheSameObjectsWithTheirEdits) {
  menu->select(3);
  auto edited = menu->command_at(1);
  // The edit goes straight to the object and not through the stack, so the one undo below reverses
  // the delete and leaves the edit in place.
  static_cast<PelorinCommand &>(*edited).set_end_text(u"!");
  select_rows(menu, {1, 2});
  menu->delete_selected();
  EXPECT_EQ(names_of(menu->commands()).mid(0, 3), QStringList({"A", "D", "E"}));
  // Two rows above D are gone, so its index falls from 3 to 1.
  EXPECT_EQ(menu->current_index(), 1); // D stays current
  stack->undo();
  EXPECT_EQ(menu->command_at(1), edited);
  EXPECT_EQ(static_cast<PelorinCommand &>(*menu->command_at(1)).end_text(), u"!");
  EXPECT_EQ(menu->current_index(), 3);
  stack->redo();
  EXPECT_EQ(menu->current_index(), 1);
}

TEST_F(UndoSteps, DeletingTheCurrentLastRowMakesTheNewLastRowCurrent) {
  // With row 5 deleted nothing remains at index 5, so the current row falls back to 4, the last of
  // the five that are left.
  menu->select(5);
  select_rows(menu, {5});
  menu->delete_selected();
  EXPECT_EQ(menu->current_index(), 4);
}

TEST_F(UndoSteps, DeletingEveryRowLeavesNoCurrentCommandInOneStep) {
  select_rows(menu, {0, 1, 2, 3, 4, 5});
  // Counted after the rows are selected, so the difference measures the delete alone.
  const int steps = stack->count();
  menu->delete_selected();
  EXPECT_EQ(stack->count(), steps + 1);
  EXPECT_EQ(menu->current_index(), -1);
  EXPECT_EQ(menu->current_command(), nullptr);
  EXPECT_EQ(window().active_controller(), nullptr);
}

TEST_F(UndoSteps, DeletingWithNoSelectedRowPushesNothing) {
  menu->selection_model()->clearSelection();
  const int steps = stack->count();
  menu->delete_selected();
  EXPECT_EQ(stack->count(), steps);
}

TEST_F(UndoSteps, SelectionsAreStepsOfTheirOwnThatNeverMerge) {
  menu->select(0); // already current: no step
  EXPECT_EQ(stack->count(), 0);
  for (int row : {1, 2, 3})
    menu->select(row);
  EXPECT_EQ(stack->count(), 3);
  EXPECT_EQ(stack->undoText(), "Select Stored Command");
  // Each undo returns to the row before its own select: 3 to 2, 2 to 1, 1 to 0. Merged steps would
  // jump from 3 to 0 at once.
  for (int expected : {2, 1, 0}) {
    stack->undo();
    EXPECT_EQ(menu->current_index(), expected);
  }
}

TEST_F(UndoSteps, AnIndexOfMinusOneEmptiesTheCurrentCommandButAppliesTheList) {
  CommandsList rows = menu->commands();
  rows.pop_back();
  // The stack takes ownership of the step and runs its redo inside push, so the five-row list is
  // in place when push returns.
  stack->push(new UndoChangeStoredCommandsList(QString(), menu, rows, -1));
  EXPECT_EQ(menu->commands().size(), 5u);
  EXPECT_EQ(menu->current_command(), nullptr);
  stack->undo();
  EXPECT_EQ(menu->commands().size(), 6u);
  EXPECT_EQ(menu->current_index(), 0);
}

TEST_F(UndoSteps, UndoingAMoveRestoresBothListsAndSelectionsInOneStep) {
  CommandsListController *library = window().library_controller();
  // These are copies: changing them leaves both controllers as they are until the step is pushed.
  CommandsList menu_rows = menu->commands();
  CommandsList library_rows = library->commands();
  // A is copied before the erase, since afterwards index 0 of menu_rows would be B.
  library_rows.push_back(menu_rows[0]);
  menu_rows.erase(menu_rows.begin());
  QSignalSpy menu_changed(menu, &CommandsListController::commands_list_changed);
  // The last two arguments are the new current rows: 2 in the menu, now B, C, D, E and the
  // built-in one, so D, and 1 in the library, the moved A.
  stack->push(new UndoMoveCommandBetweenLists(QString(), &window(), menu_rows, library_rows, 2, 1));
  EXPECT_EQ(menu->current_index(), 2);
  EXPECT_EQ(library->current_index(), 1);
  EXPECT_EQ(names_of(library->commands()), QStringList({"L1", "A"}));
  stack->undo();
  EXPECT_EQ(names_of(library->commands()), QStringList({"L1"}));
  EXPECT_EQ(menu->commands().size(), 6u);
  EXPECT_EQ(menu->current_index(), 0);
  EXPECT_EQ(library->current_index(), 0);
  // One signal for the redo and one for the undo.
  EXPECT_EQ(menu_changed.count(), 2);
}

TEST_F(UndoSteps, DiscardingPutsTheStoredSettingsBackAndKeepsTheNames) {
  // The reference is read again after the discard and after the undo, so both must change this
  // object in place and not swap in another.
  auto &command = static_cast<PelorinCommand &>(*menu->command_at(0));
  command.set_separator(u";");
  command.set_name(u"Renamed");
  menu->discard_changes(0);
  EXPECT_EQ(stack->undoText(), "Discard Changes");
  EXPECT_EQ(command.separator(), u"\r\n");
  EXPECT_EQ(command.name(), u"Renamed");
  stack->undo();
  EXPECT_EQ(command.separator(), u";");
  // The name is left out in both directions: neither the discard nor its undo writes it.
  EXPECT_EQ(command.name(), u"Renamed");
}

TEST_F(UndoSteps, DiscardingACommandWithoutAStoredVersionKeepsItsSettingsAndRefreshes) {
  window().new_command_btn_pressed();
  auto command = std::static_pointer_cast<PelorinCommand>(menu->current_command());
  command->set_start_text(u"[");
  // Created after the new command is set up, so it counts two signals: one from the redo in push,
  // one from the undo.
  QSignalSpy refreshed(window().pelorin_controller(), &PelorinController::current_command_changed);
  stack->push(new UndoDiscardChanges(QString(), window().pelorin_controller(), command));
  EXPECT_EQ(command->start_text(), u"[");
  stack->undo();
  EXPECT_EQ(command->start_text(), u"[");
  EXPECT_EQ(refreshed.count(), 2);
}

} // namespace
