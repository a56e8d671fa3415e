// The list view and its controller: clicks and keys become undo steps, the
// row menu offers what fits the selection, names and types as shown.
#include "configure/app/main_app_ui.h"
#include "configure/app/modal.h"
#include "configure/lists/change_command_name_dlg.h"
#include "configure/lists/commands_list_controller.h"
#include "configure/lists/commands_list_model.h"
#include "configure/lists/commands_list_widget.h"
#include "configure/lists/commands_table_view.h"
#include "configure/tests/window_fixture.h"
#include "configure/transfer/commands_importer.h"
#include "configure/transfer/export_commands_dialog.h"

#include "commands/pelorin_command.h"
#include "configure/app/qt_text.h"
#include "core/items_set.h"
#include "core/tests/test_support.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTableView>
#include <QTest>
#include <QUndoStack>

#include <functional>
#include <memory>
#include <ostream>

namespace {

using namespace window_test;

// A separator has an empty text and would appear here as an empty entry, so the exact lists
// expected below also say that there is none.
QStringList texts_of(QMenu &menu) {
  QStringList texts;
  for (QAction *action : menu.actions())
    texts << action->text();
  return texts;
}

// The tests name rows by number: A, B, a built-in command with an empty stored name, D and a
// second built-in at 0 to 4. The library holds L1 and L2.
class ListView : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    write_user_commands({text_command("A"), text_command("B"), builtin_command("PasteFilename", ""),
                         text_command("D"), builtin_command("Configure", "More Commands...")},
                        {text_command("L1"), text_command("L2")});
    open_window();
    window().resize(900, 700);
    window().show();
    // The clicks and cell positions below need a view that has been laid out, so the tests wait
    // until the window is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    widget = window().main_app_ui()->menu_list_widget();
    view = widget->view();
    menu = window().menu_controller();
  }

  // In the coordinates of the viewport: mouse events go to the viewport as they are, while a menu
  // position must first be mapped to the screen.
  QPoint cell_centre(int row, int column) {
    return view->visualRect(menu->model()->index(row, column)).center();
  }

  // Opens the row menu for a row and answers it with the entry of that text
  // (or none); the entries offered.
  QStringList run_menu(int row, const QString &choose = {}) {
    QStringList offered;
    // Stands in for showing the menu: the action returned is the user's choice, and nullptr is a
    // menu closed without one.
    modal::set_menu_runner([&](QMenu &shown, const QPoint &) -> QAction * {
      offered = texts_of(shown);
      for (QAction *action : shown.actions())
        if (action->text() == choose) return action;
      return nullptr;
    });
    // The position is taken from row 0 when the row is negative, as there is no cell to ask for;
    // the row itself is passed on unchanged.
    widget->show_context_menu(view->viewport()->mapToGlobal(cell_centre(std::max(row, 0), 1)), row);
    // The runner refers to locals of this function, so it must be taken out before they go.
    modal::set_menu_runner({});
    return offered;
  }

  CommandsListWidget *widget = nullptr;
  CommandsTableView *view = nullptr;
  CommandsListController *menu = nullptr;
};

// A request from File Explorer that comes while the row menu is open (and
// would select row 0) waits until the menu is done: the chosen entry acts on
// the row the menu was opened for, "D", not on "A".
struct MenuRequestCase {
  const char *title;
  const char *entry;
  // The menu's names once the entry has run; the other list is what can then be read back from the
  // clipboard.
  QStringList names_after;
  QStringList exported;
};

class RequestDuringTheRowMenu : public ListView,
                                public ::testing::WithParamInterface<MenuRequestCase> {};

TEST_P(RequestDuringTheRowMenu, TheEntryActsOnTheMenusRow) {
  const MenuRequestCase &c = GetParam();
  test_support::TempFolder folder;
  const QString path = to_qstring(test_support::windows_path(folder.write_file(u"r.txt", "r")));
  // Delete and Duplicate put nothing on the clipboard and expect an empty export, so text left
  // there by an earlier test would spoil the comparison.
  QGuiApplication::clipboard()->clear();
  // Only Export asks anything. Its answers are set up now because the dialog and the box open
  // inside show_context_menu() below, before that call returns.
  if (std::string_view(c.entry) == "Export...") {
    answer_next_dialog([](QDialog &) { return int(ExportCommandsDialog::ToClipboard); });
    answer_next_box("OK");
  }
  // Starts listening before the menu opens, so that the signal is counted even when it is sent
  // before show_context_menu() returns. That is why the end of the test looks at the count first
  // and waits only if it is still zero.
  QSignalSpy replaced(&window(), &NorvalesApp::selection_replaced);
  modal::set_menu_runner([&](QMenu &shown, const QPoint &) -> QAction * {
    const auto before = window().selected_items();
    window().on_context_menu_selected(0, {path});
    // Ample time for the request's worker; held, the request changes nothing.
    EXPECT_FALSE(QTest::qWaitFor([&] { return window().selected_items() != before; }, 1000));
    // Still D, the row the menu was opened for.
    EXPECT_EQ(menu->current_index(), 3);
    for (QAction *action : shown.actions())
      if (action->text() == QString::fromUtf8(c.entry)) return action;
    return nullptr;
  });
  widget->show_context_menu(view->viewport()->mapToGlobal(cell_centre(3, 1)), 3);
  modal::set_menu_runner({});

  EXPECT_EQ(names_of(menu->commands()), c.names_after);
  CommandsList exported;
  CommandsImporter::parse_commands(QGuiApplication::clipboard()->text(), exported);
  EXPECT_EQ(names_of(exported), c.exported);
  // The request is taken once the menu is done.
  ASSERT_TRUE(replaced.count() > 0 || replaced.wait(20000));
  // Now the request has its effect: row 0 is current and the single file it named is the
  // selection.
  EXPECT_EQ(menu->current_index(), 0);
  EXPECT_EQ(window().selected_items()->selected().size(), 1u);
}

// Had the entry acted on row 0, A would be missing, copied or exported instead of D. The copy goes
// directly below its source, ahead of the built-in command.
INSTANTIATE_TEST_SUITE_P(
    Entries, RequestDuringTheRowMenu,
    ::testing::Values(
        MenuRequestCase{"Delete", "Delete", {"A", "B", "", "More Commands..."}, {}},
        MenuRequestCase{
            "Duplicate", "Duplicate", {"A", "B", "", "D", "D (Copy)", "More Commands..."}, {}},
        MenuRequestCase{"Export", "Export...", {"A", "B", "", "D", "More Commands..."}, {"D"}}),
    [](const auto &info) { return std::string(info.param.title); });

TEST_F(ListView, ClickingARowIsOneSelectStepAndUndoMovesTheViewBack) {
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell_centre(3, 1));
  EXPECT_EQ(menu->current_index(), 3);
  EXPECT_EQ(window().undo_stack()->count(), 1);
  EXPECT_EQ(window().undo_stack()->undoText(), "Select Stored Command");
  window().undo_stack()->undo();
  EXPECT_EQ(view->currentIndex().row(), 0);
  // count() includes undone steps, so the select step is still there for a redo.
  EXPECT_EQ(window().undo_stack()->count(), 1);
  EXPECT_EQ(menu->selected_rows(), std::vector<int>({0}));
}

// CTRL+Z and CTRL+Y are pressed with Ctrl held, which the view takes as a
// wish to add to the selection when it moves its current row: an undone or
// redone list step must still leave its current row as the only selected
// one, so that Delete then deletes that one command and no other.
struct UndoThenDeleteCase {
  const char *title;
  // Makes the step, with the user's clicks where a user clicks.
  std::function<void(NorvalesApp &, CommandsTableView *menu_view, CommandsTableView *library_view)>
      step;
  // Presses Ctrl+Y after the Ctrl+Z, so that Delete follows the redone step and not the undone
  // one.
  bool redo;
  bool in_library; // Delete goes to the library's list
  QStringList menu_after;
  QStringList library_after;

  // Lets GoogleTest name a failing case by its title; without it the struct would be printed as
  // raw bytes.
  friend void PrintTo(const UndoThenDeleteCase &c, std::ostream *out) { *out << c.title; }
};

// Clicks the name column, since a click in column 2 opens the row menu instead.
void click_row(CommandsTableView *view, int row, Qt::KeyboardModifiers keys = {}) {
  const QRect cell = view->visualRect(view->model()->index(row, 1));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, keys, cell.center());
}

class UndoThenDelete : public ListView, public ::testing::WithParamInterface<UndoThenDeleteCase> {};

// Runs the step, undoes it by key, redoes it if asked, checks the selection and presses Delete.
// The lists afterwards show which row was really selected: a row left over from the step would be
// missing as well.
TEST_P(UndoThenDelete, DeletesOnlyTheRowTheStepLeftSelected) {
  const UndoThenDeleteCase &c = GetParam();
  CommandsTableView *library_view = window().main_app_ui()->library_list_widget()->view();
  c.step(window(), view, library_view);
  // The keys go to the list on show.
  CommandsTableView *shown = window().active_tab() == 1 ? library_view : view;
  shown->setFocus();
  QTest::keyClick(shown, Qt::Key_Z, Qt::ControlModifier);
  if (c.redo) QTest::keyClick(shown, Qt::Key_Y, Qt::ControlModifier);
  window().main_app_ui()->set_active_tab(c.in_library ? 1 : 0);
  CommandsTableView *target = c.in_library ? library_view : view;
  CommandsListController *list = c.in_library ? window().library_controller() : menu;
  target->setFocus();
  // Without a current row the index would be -1 and the comparisons below would say nothing about
  // the selection.
  ASSERT_GE(list->current_index(), 0);
  EXPECT_EQ(list->selected_rows(), std::vector<int>({list->current_index()}));
  // Looks at the single cells too, so that a stray selected cell in another row is caught even if
  // selected_rows() does not count that row.
  const QModelIndexList selected = list->selection_model()->selectedIndexes();
  for (const QModelIndex &index : selected)
    EXPECT_EQ(index.row(), list->current_index());

  QTest::keyClick(target, Qt::Key_Delete);
  // Joined into one string, the empty name of the built-in command still shows, as in "A|B||D|More
  // Commands...".
  EXPECT_EQ(names_of(menu->commands()).join('|').toStdString(),
            c.menu_after.join('|').toStdString());
  EXPECT_EQ(names_of(window().library_controller()->commands()).join('|').toStdString(),
            c.library_after.join('|').toStdString());
}

const QStringList all_menu_rows{"A", "B", "", "D", "More Commands..."};
const QStringList all_library_rows{"L1", "L2"};

// Rows B and D selected with a click and a Ctrl+click, D current.
void select_b_and_d(NorvalesApp &, CommandsTableView *menu_view, CommandsTableView *) {
  click_row(menu_view, 1);
  click_row(menu_view, 3, Qt::ControlModifier);
}

// Leaves L2 as the library's current row before the move. Undone, both rows are back with only L2
// selected, so Delete leaves L1. Redone, they stand at the end of the menu with L1 current, so
// Delete leaves L2 there and the library empty.
void move_both_library_rows(NorvalesApp &app, CommandsTableView *, CommandsTableView *library) {
  app.main_app_ui()->set_active_tab(1);
  click_row(library, 0);
  click_row(library, 1, Qt::ControlModifier);
  app.move_commands_to_other_list();
}

INSTANTIATE_TEST_SUITE_P(
    Steps, UndoThenDelete,
    ::testing::Values(
        UndoThenDeleteCase{"UndoneSelect",
                           [](NorvalesApp &, CommandsTableView *menu_view, CommandsTableView *) {
                             // Two clicks are two steps. Undoing the second returns to B, so B is
                             // deleted and D stays.
                             click_row(menu_view, 1);
                             click_row(menu_view, 3);
                           },
                           false, false, QStringList{"A", "", "D", "More Commands..."},
                           all_library_rows},
        UndoThenDeleteCase{"RedoneSelect",
                           [](NorvalesApp &, CommandsTableView *menu_view, CommandsTableView *) {
                             // The same clicks, but the redo goes forward to D again, so D is
                             // deleted.
                             click_row(menu_view, 1);
                             click_row(menu_view, 3);
                           },
                           true, false, QStringList{"A", "B", "", "More Commands..."},
                           all_library_rows},
        // The Ctrl+click on D was the step: back to B alone.
        UndoThenDeleteCase{"UndoneCtrlClick", select_b_and_d, false, false,
                           QStringList{"A", "", "D", "More Commands..."}, all_library_rows},
        UndoThenDeleteCase{"UndoneMove", move_both_library_rows, false, true, all_menu_rows,
                           QStringList{"L1"}},
        UndoThenDeleteCase{"RedoneMove", move_both_library_rows, true, false,
                           QStringList{"A", "B", "", "D", "More Commands...", "L2"}, QStringList{}},
        UndoThenDeleteCase{
            "UndoneDelete",
            [](NorvalesApp &app, CommandsTableView *menu_view, CommandsTableView *library) {
              // The first Delete takes B and D together. Undo brings both back but selects only D,
              // which was current, so the second Delete takes D and leaves B.
              select_b_and_d(app, menu_view, library);
              QTest::keyClick(menu_view, Qt::Key_Delete);
            },
            false, false, QStringList{"A", "B", "", "More Commands..."}, all_library_rows},
        UndoThenDeleteCase{
            "UndoneReorder",
            [](NorvalesApp &app, CommandsTableView *menu_view, CommandsTableView *library) {
              select_b_and_d(app, menu_view, library);
              // B and D dropped below the last row, as a drag does.
              CommandsListModel *model = app.menu_controller()->model();
              // One cell for each row is enough to drag it. The drop gives A, the built-in, More
              // Commands..., B, D; undone, the old order is back with D alone selected.
              std::unique_ptr<QMimeData> data(
                  model->mimeData({model->index(1, 0), model->index(3, 0)}));
              // A failure here leaves only this lambda, and the test body still goes on to press
              // its keys.
              ASSERT_TRUE(
                  model->dropMimeData(data.get(), Qt::MoveAction, model->rowCount(), 0, {}));
            },
            false, false, QStringList{"A", "B", "", "More Commands..."}, all_library_rows},
        UndoThenDeleteCase{
            "UndoneDiscard",
            [](NorvalesApp &app, CommandsTableView *menu_view, CommandsTableView *) {
              click_row(menu_view, 1);
              auto &b = static_cast<PelorinCommand &>(*app.menu_controller()->command_at(1));
              // Gives the discard something to throw away. Undoing the discard must leave B as the
              // only selected row, so Delete takes B.
              b.set_end_text(u"!");
              app.menu_controller()->discard_changes(1);
            },
            false, false, QStringList{"A", "", "D", "More Commands..."}, all_library_rows}),
    [](const auto &info) { return std::string(info.param.title); });

TEST_F(ListView, TheDeleteKeyDeletesTheSelectedRowsAsOneStep) {
  view->setFocus();
  select_rows(menu, {0, 1});
  QTest::keyClick(view, Qt::Key_Delete);
  EXPECT_EQ(window().undo_stack()->undoText(), "Delete Command");
  EXPECT_EQ(names_of(menu->commands()), QStringList({"", "D", "More Commands..."}));
}

TEST_F(ListView, NoMenuBelowTheLastRow) {
  bool shown = false;
  modal::set_menu_runner([&](QMenu &, const QPoint &) -> QAction * {
    shown = true;
    return nullptr;
  });
  // The two rows just outside the list: -1 for no row and 5 for one past the last of five.
  widget->show_context_menu(QPoint(), -1);
  widget->show_context_menu(QPoint(), 5);
  modal::set_menu_runner({});
  EXPECT_FALSE(shown);
}

TEST_F(ListView, RightClickingAnotherRowMakesItCurrentAndOffersRenameAndDuplicate) {
  // Row 0 is current at first, so opening the menu on row 1 has to move both the current row and
  // the selection.
  const QStringList offered = run_menu(1);
  EXPECT_EQ(menu->current_index(), 1);
  EXPECT_EQ(menu->selected_rows(), std::vector<int>({1}));
  EXPECT_EQ(offered, QStringList({"Duplicate", "Rename", "Delete", "Export...",
                                  "Move to Commands Library"}));
}

TEST_F(ListView, ABuiltinRowOffersNeitherDuplicateNorTheLibrary) {
  // Row 2 is the built-in command, which can still be renamed, deleted and exported.
  EXPECT_EQ(run_menu(2), QStringList({"Rename", "Delete", "Export..."}));
}

TEST_F(ListView, SeveralSelectedRowsLoseRenameDuplicateAndDiscard) {
  // An edited row would offer Discard Changes on its own, so its absence below comes from the
  // second selected row.
  static_cast<PelorinCommand &>(*menu->command_at(0)).set_end_text(u".");
  select_rows(menu, {0, 1});
  EXPECT_EQ(run_menu(0), QStringList({"Delete", "Export...", "Move to Commands Library"}));
  // The menu was opened on a row inside the selection, which keeps all selected rows; only a row
  // outside it, as in the test above, replaces the selection.
  EXPECT_EQ(menu->selected_row_count(), 2);
}

TEST_F(ListView, AnEditedRowOffersDiscardAndTheLibraryOffersTheMenu) {
  static_cast<PelorinCommand &>(*menu->command_at(3)).set_end_text(u".");
  EXPECT_TRUE(run_menu(3).contains("Discard Changes"));
  // The first run only looked at the entries; this one opens the menu again and chooses.
  run_menu(3, "Discard Changes");
  EXPECT_EQ(static_cast<PelorinCommand &>(*menu->command_at(3)).end_text(), u"");

  window().main_app_ui()->set_active_tab(1);
  // run_menu() works through these three members, so pointing them at the library makes it open
  // that list's menu.
  widget = window().main_app_ui()->library_list_widget();
  view = widget->view();
  menu = window().library_controller();
  EXPECT_EQ(run_menu(0),
            QStringList({"Duplicate", "Rename", "Delete", "Export...", "Move to Context Menu"}));
}

TEST_F(ListView, RenameRunsTheNameDialogAndRenamesThroughTheController) {
  // Set before the menu runs, because the dialog opens while the chosen entry is handled. The cast
  // to a reference throws if any other dialog comes up.
  answer_next_dialog([](QDialog &dialog) {
    auto &names = dynamic_cast<ChangeCommandNameDlg &>(dialog);
    names.name_edit()->setText("Folders");
    names.accept();
    return int(QDialog::Accepted);
  });
  run_menu(1, "Rename");
  EXPECT_EQ(menu->command_at(1)->name(), u"Folders");
  EXPECT_EQ(window().undo_stack()->undoText(), "Rename Stored Command");
}

TEST_F(ListView, ClickingTheMoreCellOpensTheMenuAndKeepsTheGallery) {
  // Opened first, so that it can be seen which of the two clicks closes it.
  window().gallery_btn_pressed();
  ASSERT_TRUE(window().main_app_ui()->is_gallery_shown());
  bool shown = false;
  modal::set_menu_runner([&](QMenu &, const QPoint &) -> QAction * {
    shown = true;
    return nullptr;
  });
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell_centre(0, 2));
  modal::set_menu_runner({});
  EXPECT_TRUE(shown);
  EXPECT_TRUE(window().main_app_ui()->is_gallery_shown());

  // Row 0 is current already, so it is the click on the name, and not a change of row, that must
  // close the gallery.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell_centre(0, 1));
  EXPECT_FALSE(window().main_app_ui()->is_gallery_shown());
  EXPECT_GT(window().main_app_ui()->pages()->currentIndex(), 1);
}

TEST_F(ListView, NamesAndTypesAsTheListShowsThem) {
  // This built-in command has an empty stored name, so the name of its type is shown; the text
  // command below, which has no type name to fall back on, shows "Unnamed".
  EXPECT_EQ(CommandsListController::command_display_name(*menu->command_at(2)), "Paste Filename");
  PelorinCommand unnamed;
  EXPECT_EQ(CommandsListController::command_display_name(unnamed), "Unnamed");
  EXPECT_EQ(CommandsListController::command_type_name(7), "More Commands...");
  EXPECT_EQ(CommandsListController::command_type_name(3), "Paste Filename (No Ext.)");
  // A number without a type gives an empty text.
  EXPECT_EQ(CommandsListController::command_type_name(9), "");
  EXPECT_TRUE(menu->has_more_commands_command());
  EXPECT_EQ(menu->first_text_command_row(), 0);
}

TEST_F(ListView, FindCommandFindsTheFirstOfTwoEqualCommands) {
  window().menu_controller()->select(1);
  window().duplicate_command_btn_pressed();
  // A separate object filled from row 0, so that a match can come only from its contents and not
  // from its address.
  PelorinCommand probe(u"A");
  probe.assign(*menu->command_at(0));
  EXPECT_EQ(menu->find_command(probe), 0);
  PelorinCommand other(u"Z");
  EXPECT_EQ(menu->find_command(other), -1);
}

} // namespace

// The list's row header is measured once for all its rows: it must keep the
// size Qt's own header gives, for every row and after a change of font or style.
TEST_F(ListView, TheRowHeaderSizesAsQtsOwnHeaderDoesAndFollowsFontAndStyle) {
  // A plain table on the same model, whose header is Qt's own and gives the sizes to compare with.
  // As a child of the window it starts from the same surroundings as the view.
  QTableView plain(&window());
  plain.setModel(menu->model());
  QHeaderView *own = view->verticalHeader();
  QHeaderView *qt = plain.verticalHeader();
  // Asks both headers anew at each call, so it is run after each change to catch a measurement
  // kept too long.
  const auto expect_same_sizes = [&] {
    EXPECT_EQ(own->sizeHint(), qt->sizeHint());
    for (int row = 0; row < menu->model()->rowCount(); ++row)
      EXPECT_EQ(own->sectionSizeHint(row), qt->sectionSizeHint(row)) << "row " << row;
  };
  expect_same_sizes();
  // QTableView turns both on for the headers it makes itself; a header put in their place has to
  // do so on its own.
  EXPECT_TRUE(own->sectionsClickable());
  EXPECT_TRUE(own->highlightSections());

  const QSize before = own->sizeHint();
  QFont larger = view->font();
  larger.setPointSizeF(larger.pointSizeF() * 3);
  // Both tables get the same change, or their sizes could differ for that reason alone. The cast
  // gives the list a single element type.
  for (QTableView *table : {static_cast<QTableView *>(view), &plain})
    table->setFont(larger);
  // Shows that the font really changed the measured size; otherwise the comparison after it could
  // pass without testing anything. The sum grows whichever side does.
  EXPECT_GT(own->sizeHint().height() + own->sizeHint().width(), before.height() + before.width());
  expect_same_sizes();

  const QSize unstyled = own->sizeHint();
  for (QTableView *table : {static_cast<QTableView *>(view), &plain})
    table->setStyleSheet(QStringLiteral("QHeaderView::section { padding: 12px; }"));
  // The padding must change the size, so a header that kept its measurement from before the style
  // sheet fails here.
  EXPECT_NE(own->sizeHint(), unstyled);
  expect_same_sizes();
}
