// The command list model: drag-and-drop order, renames, the temporary row and
// its commit, status icons and colours, as the window uses it.
#include "configure/lists/commands_list_controller.h"
#include "configure/lists/commands_list_model.h"
#include "configure/tests/window_fixture.h"
#include "configure/widgets/palette.h"

#include "commands/pelorin_command.h"
#include "configure/app/qt_text.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QMimeData>
#include <QUndoStack>

namespace {

using namespace window_test;

// One case of the table. The expected list holds old row numbers in their new order, so with rows
// A to E the list {1, 3, 0, 2, 4} reads B, D, A, C, E.
struct DropCase {
  const char *name;
  std::vector<int> moved;
  // Counted in the list as it is before the move: 0 is above the first row, 5 below the last of
  // five. The table also has -1 and 7, which both mean the end.
  int drop_row;
  std::vector<int> expected;
};

class DropPermutation : public ::testing::TestWithParam<DropCase> {};

TEST_P(DropPermutation, OrderAfterTheDrop) {
  const DropCase &c = GetParam();
  EXPECT_EQ(CommandsListModel::drop_permutation(5, c.moved, c.drop_row), c.expected);
}

// UnorderedRowsKeepTheirOrder, worked through: taking out rows 4 and 0 leaves 1, 2, 3. Of these
// only row 1 lies above drop row 2, so the moved rows go in right after it, in list order and not
// in the order given: 1, 0, 4, 2, 3. A row dropped on either of its own edges (drop row 2 or 3 for
// row 2) gives the unchanged order.
INSTANTIATE_TEST_SUITE_P(
    Table, DropPermutation,
    ::testing::Values(
        DropCase{"BandDAboveA", {1, 3}, 0, {1, 3, 0, 2, 4}},
        DropCase{"OntoOwnUpperHalf", {2}, 2, {0, 1, 2, 3, 4}},
        DropCase{"OntoOwnLowerHalf", {2}, 3, {0, 1, 2, 3, 4}},
        DropCase{"ABelowE", {0}, 5, {1, 2, 3, 4, 0}},
        DropCase{"BelowTheLastRow", {0}, -1, {1, 2, 3, 4, 0}},
        DropCase{"UnorderedRowsKeepTheirOrder", {4, 0}, 2, {1, 0, 4, 2, 3}},
        DropCase{"EAboveB", {4}, 1, {0, 4, 1, 2, 3}},
        DropCase{"RepeatsAndRowsOutsideTheListAreIgnored", {3, -1, 3, 7}, 0, {3, 0, 1, 2, 4}},
        DropCase{"ADropRowPastTheEndIsTheEnd", {0, 9}, 7, {1, 2, 3, 4, 0}}),
    [](const auto &info) { return std::string(info.param.name); });

// The tests count on these six rows: text commands A to E at 0 to 4 and a built-in command at 5.
class ModelTest : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    // Has to come before open_window(), as the window's rows are taken from these commands.
    write_user_commands({text_command("A"), text_command("B"), text_command("C"), text_command("D"),
                         text_command("E"), builtin_command("Configure", "More Commands...")});
    open_window();
    menu = window().menu_controller();
    model = menu->model();
  }

  // Lists each cell of the rows, as a view with whole rows selected does, so the model meets each
  // row once per column and must still move it once. The caller owns the result.
  QMimeData *drag(std::initializer_list<int> rows) {
    QModelIndexList indexes;
    for (int row : rows)
      for (int column = 0; column < CommandsListModel::ColumnCount; ++column)
        indexes << model->index(row, column);
    return model->mimeData(indexes);
  }

  CommandsListController *menu = nullptr;
  CommandsListModel *model = nullptr;
};

TEST_F(ModelTest, PassesQtsModelChecks) {
  // The tester listens to the model's signals and checks it again at each one, so the calls below
  // need no expectations of their own. In Fatal mode a broken rule ends the whole run.
  QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  menu->select(3);
  window().undo_stack()->undo();
  model->refresh_all();
  // The model is flat: a cell has no children, so a valid parent must give no rows.
  EXPECT_EQ(model->rowCount(model->index(0, 0)), 0);
}

TEST_F(ModelTest, DraggingBAndDAboveAIsOneUndoStepThatMakesBCurrent) {
  // Makes a row current that is neither dragged nor the drop target, so that the undo at the end
  // has a place of its own to return to: row 4, not 0.
  menu->set_current_index(4);
  std::unique_ptr<QMimeData> data(drag({1, 3}));
  ASSERT_TRUE(model->dropMimeData(data.get(), Qt::MoveAction, 0, 0, QModelIndex()));
  // Only the first five names are compared; the built-in row stays behind them.
  EXPECT_EQ(names_of(menu->commands()).mid(0, 5), QStringList({"B", "D", "A", "C", "E"}));
  EXPECT_EQ(menu->current_index(), 0);
  EXPECT_EQ(to_qstring(menu->current_command()->name()), "B");
  EXPECT_EQ(window().undo_stack()->undoText(), "Undo Reorder Commands");

  window().undo_stack()->undo();
  EXPECT_EQ(names_of(menu->commands()).mid(0, 5), QStringList({"A", "B", "C", "D", "E"}));
  EXPECT_EQ(menu->current_index(), 4);
}

TEST_F(ModelTest, DroppingARowBelowTheLastMovesItToTheEnd) {
  std::unique_ptr<QMimeData> data(drag({0}));
  // Row and column -1 with no parent is how Qt reports a drop on the empty area below the rows.
  // The end is that of the whole list, so A lands behind the built-in command too.
  ASSERT_TRUE(model->dropMimeData(data.get(), Qt::MoveAction, -1, -1, QModelIndex()));
  EXPECT_EQ(names_of(menu->commands()), QStringList({"B", "C", "D", "E", "More Commands...", "A"}));
  EXPECT_EQ(menu->current_index(), 5);
}

TEST_F(ModelTest, ACopyDropOrForeignDataIsRefused) {
  std::unique_ptr<QMimeData> data(drag({1}));
  const int steps = window().undo_stack()->count();
  // The data is the model's own and is refused only for the action. The next drop has the right
  // action but carries plain text instead of rows.
  EXPECT_FALSE(model->dropMimeData(data.get(), Qt::CopyAction, 0, 0, QModelIndex()));
  QMimeData text;
  text.setText("A");
  EXPECT_FALSE(model->dropMimeData(&text, Qt::MoveAction, 0, 0, QModelIndex()));
  EXPECT_EQ(window().undo_stack()->count(), steps);
  EXPECT_EQ(model->supportedDropActions(), Qt::MoveAction);
}

TEST_F(ModelTest, FlagsLetRowsBeDraggedAndDropsLandBetweenRows) {
  EXPECT_TRUE(model->flags(model->index(0, 0)) & Qt::ItemIsDragEnabled);
  // A cell refuses drops while the empty index, which stands for the list itself, accepts them. A
  // view then offers only the places between rows, and no row can be dropped onto another.
  EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsDropEnabled);
  EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
  EXPECT_TRUE(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);
  EXPECT_TRUE(model->flags(QModelIndex()) & Qt::ItemIsDropEnabled);
}

TEST_F(ModelTest, RenamingInPlaceToTheSameTextPushesNothing) {
  const int steps = window().undo_stack()->count();
  // Refused because the text is the one already there; the next call is refused because column 0
  // holds the status and not the name.
  EXPECT_FALSE(model->setData(model->index(1, 1), QStringLiteral("B")));
  EXPECT_FALSE(model->setData(model->index(1, 0), QStringLiteral("X")));
  EXPECT_EQ(window().undo_stack()->count(), steps);
}

TEST_F(ModelTest, RenamingInPlaceIsOneStepAndClearsTheSingularName) {
  // Gives the command both names first, so that there is a singular name to lose. An edit in the
  // cell brings a single text, and the old singular would no longer belong to it.
  ASSERT_TRUE(menu->rename(1, u"Reports", u"Report"));
  ASSERT_TRUE(model->setData(model->index(1, 1), QStringLiteral("Folders")));
  EXPECT_EQ(window().undo_stack()->undoText(), "Rename Stored Command");
  EXPECT_EQ(menu->command_at(1)->name(), u"Folders");
  EXPECT_EQ(menu->command_at(1)->name1(), u"");
  EXPECT_EQ(model->data(model->index(1, 1), Qt::EditRole).toString(), "Folders");
  // One undo brings back both names, and the rename made through the controller stays in force
  // below it.
  window().undo_stack()->undo();
  EXPECT_EQ(menu->command_at(1)->name(), u"Reports");
  EXPECT_EQ(menu->command_at(1)->name1(), u"Report");
}

TEST_F(ModelTest, ColumnsShowStatusNameAndMore) {
  // An invalid value, and not an empty icon, is what a row without a status gives.
  EXPECT_FALSE(model->data(model->index(0, 0), Qt::DecorationRole).isValid());
  EXPECT_EQ(model->data(model->index(0, 1)).toString(), "A");
  EXPECT_EQ(model->data(model->index(0, 1), Qt::ToolTipRole).toString(), "Pelorin Stored Command");
  EXPECT_EQ(model->data(model->index(5, 1), Qt::ToolTipRole).toString(),
            "Built-in Command: More Commands...");
  EXPECT_EQ(model->data(model->index(0, 2)).toString(), QString(QChar(0x22EF)));
  EXPECT_EQ(model->data(model->index(0, 2), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
  EXPECT_TRUE(model->data(model->index(0, 2), Qt::FontRole).value<QFont>().bold());
  EXPECT_FALSE(model->headerData(0, Qt::Horizontal).isValid());
}

TEST_F(ModelTest, EditedRowShowsTheUnsavedIconUntilSaved) {
  // Changes the command object directly, with no call to the model or the controller, and the
  // model must report the change all the same. The cast holds because row 2 is a text command.
  static_cast<PelorinCommand &>(*menu->command_at(2)).set_separator(u", ");
  EXPECT_TRUE(model->is_modified());
  EXPECT_FALSE(model->data(model->index(2, 0), Qt::DecorationRole).value<QIcon>().isNull());
  EXPECT_EQ(model->data(model->index(2, 0), Qt::ToolTipRole).toString(),
            "This command has unsaved changes");

  ASSERT_TRUE(window().save_stored_commands());
  EXPECT_FALSE(model->is_modified());
  for (int row = 0; row < model->rowCount(); ++row)
    EXPECT_FALSE(model->data(model->index(row, 0), Qt::DecorationRole).isValid()) << row;
}

TEST_F(ModelTest, UnnamedCommandIsItalicInItsOwnColour) {
  // The colours depend on the mode, so it is fixed before the model and the palette function are
  // compared.
  set_dark_mode(false);
  window().new_command_btn_pressed();
  // The new command becomes the current one, which is how its row is found.
  const int row = menu->current_index();
  EXPECT_EQ(model->data(model->index(row, 1)).toString(), "Unnamed");
  EXPECT_TRUE(model->data(model->index(row, 1), Qt::FontRole).value<QFont>().italic());
  EXPECT_EQ(model->data(model->index(row, 1), Qt::ForegroundRole).value<QBrush>().color(),
            unnamed_command_text_color());
}

TEST_F(ModelTest, BeforeAnyRequestNoRowIsDrawnAsNotOffered) {
  set_dark_mode(false);
  for (int row = 0; row < model->rowCount(); ++row) {
    const QColor color =
        model->data(model->index(row, 1), Qt::ForegroundRole).value<QBrush>().color();
    EXPECT_TRUE(color == command_text_color() || color == builtin_command_text_color()) << row;
  }
}

// Has no SetUp of its own rows: the test must write the last run command before the window opens,
// and ModelTest would have opened it already.
class TemporaryRowTest : public WindowTest {};

TEST_F(TemporaryRowTest, LastRunCommandInNeitherListIsATemporaryRowUntilCommitted) {
  write_user_commands({text_command("Names"), builtin_command("Configure", "More Commands...")});
  window_test::write_last_command(text_command("Report", R"(,"startText":"<")"));
  open_window();
  CommandsListController *menu = window().menu_controller();
  CommandsListModel *model = menu->model();
  // Two stored commands and the temporary one behind them, at row 2.
  ASSERT_EQ(model->rowCount(), 3);
  EXPECT_EQ(menu->current_index(), 2);
  // The row is there from the start and not by a user's step, so there is nothing to undo, and
  // further down the list does not count as modified either.
  EXPECT_EQ(window().undo_stack()->count(), 0);
  EXPECT_EQ(model->data(model->index(2, 1)).toString(), "Report (uncommitted changes)");
  EXPECT_EQ(model->data(model->index(2, 0), Qt::ToolTipRole).toString(),
            "This command has changes from a previous session");
  EXPECT_FALSE(model->is_modified());

  // Turns the temporary row into an ordinary unsaved one: the suffix goes, the tooltip changes and
  // the list counts as modified. Undo makes it temporary again.
  menu->commit_changes(2);
  EXPECT_EQ(window().undo_stack()->undoText(), "Commit Changes");
  EXPECT_EQ(model->data(model->index(2, 1)).toString(), "Report");
  EXPECT_EQ(model->data(model->index(2, 0), Qt::ToolTipRole).toString(),
            "This command has unsaved changes");
  EXPECT_TRUE(model->is_modified());
  window().undo_stack()->undo();
  EXPECT_EQ(model->data(model->index(2, 1)).toString(), "Report (uncommitted changes)");
}

} // namespace
