// The stored-command editor: its sections, their undo steps and how they
// merge, the View/Edit header, and the steps' binding to their own command.

#include "commands/pelorin_command.h"
#include "configure/app/main_app_ui.h"
#include "configure/app/qt_text.h"
#include "configure/editor/builtin_commands_controller.h"
#include "configure/editor/clipboard_preview_container_widget.h"
#include "configure/editor/pelorin_controller.h"
#include "configure/editor/pelorin_main_widget.h"
#include "configure/editor/pl_editor_sections.h"
#include "configure/editor/pl_parts_sections.h"
#include "configure/filters/pl_folder_filter_widget.h"
#include "configure/lists/commands_list_controller.h"
#include "configure/parts/item_parts_container_widget.h"
#include "configure/tests/window_fixture.h"
#include "configure/widgets/disclosure_header.h"
#include "configure/widgets/variable_size_text_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTextCursor>
#include <QUndoStack>

namespace {

using namespace window_test;

// A stored text command with a separator that the text document keeps as it
// is (a "\r\n" would come back as "\n").
std::string command_json(const std::string &name, const std::string &extra = {}) {
  // The name goes in unescaped, so it must not contain quotes or backslashes. `extra` follows the
  // fileParts array directly and therefore has to begin with a comma.
  return R"({"commandType":"Pelorin","name":")" + name +
         R"(","separator":", ","fileParts":[{"name-type":"full-name","item-type":"name"}])" +
         extra + "}";
}

// Types the text at the end of the edit, one key at a time, as the user would.
void type_into(VariableSizeTextEdit *edit, const QString &text) {
  // Keys must reach the real text, not the marks that may stand in for it.
  if (edit->shows_marks()) edit->show_raw_text();
  // Each insertion changes the document once, so "abc" causes three separate changes. A single
  // step on the stack afterwards shows that they merged.
  for (const QChar ch : text) {
    QTextCursor cursor = edit->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QString(ch));
  }
}

// Opens a window on four stored commands: text commands A and B in rows 0 and 1, built-in entries
// in rows 2 and 3. Each test starts with A selected and an empty undo stack.
class CommandEditor : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    write_user_commands({command_json("A"), command_json("B"),
                         builtin_command("PasteFilename", "Paste Filename"),
                         builtin_command("Configure", "More Commands...")});
    NorvalesApp &app = open_window();
    page = app.pelorin_controller()->main_widget();
    stack = app.undo_stack();
    app.menu_controller()->select(0);
    // Cleared after the selection, because selecting a command can push a step and the tests count
    // from zero.
    stack->clear();
  }

  // Looks the command up anew on each call, so a check sees what the list holds at that moment.
  // The result is null if the entry in that row is not a PelorinCommand.
  std::shared_ptr<PelorinCommand> command(int row) {
    return std::dynamic_pointer_cast<PelorinCommand>(
        window().menu_controller()->commands().at(row));
  }

  PelorinMainWidget *page = nullptr;
  QUndoStack *stack = nullptr;
};

// The separator starts as ", " and typing appends to it. Undo has to go back to ", " in one go,
// not to ", ab", in both the command and the field.
TEST_F(CommandEditor, TypingInTheSeparatorIsOneStepWhoseUndoRestoresTheTextBeforeIt) {
  type_into(page->separator_section()->edit(), "abc");
  ASSERT_EQ(stack->count(), 1);
  EXPECT_EQ(stack->undoText(), "Change Separator Text");
  EXPECT_EQ(command(0)->separator(), u", abc");
  stack->undo();
  EXPECT_EQ(command(0)->separator(), u", ");
  EXPECT_EQ(page->separator_section()->edit()->text(), ", ");
}

// Start and end texts merge only with themselves: start, end, start is three
// steps; one field typed in twice in a row is one.
TEST_F(CommandEditor, StartAndEndTextsMergeOnlyWithTheirOwnField) {
  PLAdditionalTextSection *section = page->additional_text_section();
  type_into(section->start_edit(), "[[");
  EXPECT_EQ(stack->count(), 1);
  type_into(section->end_edit(), "]");
  type_into(section->start_edit(), "<");
  // Four keys give three steps: the two "[" merge, "]" belongs to another field, and "<" finds the
  // end text's step on top. An undo stack merges only with its newest step, so "<" cannot join the
  // earlier "[[".
  ASSERT_EQ(stack->count(), 3);
  EXPECT_EQ(command(0)->start_text(), u"[[<");
  EXPECT_EQ(command(0)->end_text(), u"]");
  stack->undo();
  EXPECT_EQ(command(0)->start_text(), u"[[");
}

// The same field is edited both times, so the command alone has to keep the two steps apart.
TEST_F(CommandEditor, TypingInTwoCommandsGivesTwoStepsEachUndoingItsOwnCommand) {
  type_into(page->separator_section()->edit(), "x");
  window().menu_controller()->select(1);
  // The switch may add a step of its own, so the count is taken after it and the typing is
  // measured against that.
  const int after_switch = stack->count();
  type_into(page->separator_section()->edit(), "y");
  ASSERT_EQ(stack->count(), after_switch + 1);
  EXPECT_EQ(command(0)->separator(), u", x");
  EXPECT_EQ(command(1)->separator(), u", y");
  stack->undo();
  EXPECT_EQ(command(1)->separator(), u", ");
  EXPECT_EQ(command(0)->separator(), u", x");
}

// An undo after another command became current (here without a step of its
// own, as a gallery choice or the start-up selection does) still changes the
// command the step was made on, and leaves the shown one alone.
TEST_F(CommandEditor, UndoAfterASwitchWithoutAStepActsOnTheStepsOwnCommand) {
  type_into(page->separator_section()->edit(), "x");
  // Puts a second kind of step on top of the separator step, so the two undos below test both.
  page->sort_section()->sort_chosen(PelorinCommand::ByName);
  // Goes straight to the controller instead of through the list's selection, which leaves the
  // stack as it is.
  window().pelorin_controller()->set_command(command(1));
  ASSERT_EQ(page->separator_section()->command(), command(1));
  stack->undo();
  EXPECT_EQ(command(0)->sort_order(), PelorinCommand::AsSelected);
  EXPECT_EQ(command(1)->sort_order(), PelorinCommand::AsSelected);
  // Command B is the one shown, and its order is AsSelected, row 0. Undoing A's step must not
  // disturb that.
  EXPECT_EQ(page->sort_section()->combo()->currentIndex(), 0);
  stack->undo();
  EXPECT_EQ(command(0)->separator(), u", ");
  EXPECT_EQ(page->separator_section()->edit()->text(), ", ");
  // Redo has to find A in the same way: its separator becomes ", x" again while B, still on
  // screen, keeps ", ".
  stack->redo();
  EXPECT_EQ(command(0)->separator(), u", x");
  EXPECT_EQ(command(1)->separator(), u", ");
}

// command_json sets no sort order, so the command starts with AsSelected and choosing it again
// changes nothing.
TEST_F(CommandEditor, ChoosingTheSortOrderAlreadySetPushesNothing) {
  page->sort_section()->sort_chosen(PelorinCommand::AsSelected);
  EXPECT_EQ(stack->count(), 0);
  page->sort_section()->sort_chosen(PelorinCommand::BySizeRev);
  ASSERT_EQ(stack->count(), 1);
  EXPECT_EQ(stack->undoText(), "Change Sort Order");
  EXPECT_EQ(command(0)->sort_order(), PelorinCommand::BySizeRev);
  // The value of the sort order serves as the combo box row as well.
  EXPECT_EQ(page->sort_section()->combo()->currentIndex(), PelorinCommand::BySizeRev);
}

TEST_F(CommandEditor, TheOneItemFlagIsOneStepAndAReloadPushesNone) {
  QCheckBox *box = page->additional_text_section()->one_item_check();
  box->setChecked(true);
  ASSERT_EQ(stack->count(), 1);
  EXPECT_TRUE(command(0)->no_start_end_text_if_one_item());
  // Setting the same command again reloads the fields. The box is set by code here, which must not
  // count as an edit.
  window().pelorin_controller()->set_command(command(0));
  EXPECT_EQ(stack->count(), 1);
  stack->undo();
  EXPECT_FALSE(command(0)->no_start_end_text_if_one_item());
  // Undo has to reach the widget as well as the command.
  EXPECT_FALSE(box->isChecked());
}

TEST_F(CommandEditor, TurningTheDefaultRulesOffStoresTheRuleTheComboShowed) {
  PLContextMenuOptionsSection *section = page->context_menu_section();
  ASSERT_TRUE(section->default_rules_check()->isChecked());
  EXPECT_FALSE(section->combo()->isEnabled());
  // Rows and rules are numbered separately, so the row is translated before it is compared with
  // the command's rule.
  const int shown = PLContextMenuOptionsSection::rule_of_row(section->combo()->currentIndex());
  EXPECT_EQ(shown, command(0)->default_show_rule());
  section->default_rules_check()->setChecked(false);
  ASSERT_EQ(stack->count(), 1);
  EXPECT_EQ(stack->undoText(), "Change Show Using Default Rules");
  EXPECT_FALSE(command(0)->show_using_default_rules());
  // The rule that was displayed becomes the stored one, so unchecking the box does not alter what
  // the user sees selected.
  EXPECT_EQ(command(0)->show_rule(), shown);
  EXPECT_TRUE(section->combo()->isEnabled());
  // Row 8 stands for MoreThanOneItem, as the table in the next test lists.
  section->combo()->setCurrentIndex(8);
  EXPECT_EQ(stack->undoText(), "Change Show Rule");
  EXPECT_EQ(command(0)->show_rule(), MoreThanOneItem);
}

TEST_F(CommandEditor, TheRowsOfTheShowRuleComboMapToTheirRules) {
  // The last two pairs lie outside the rows: 9 is one past the last row checked here and -1 means
  // no selection. Both fall back to AtLeastOneItem.
  const std::pair<int, int> rows[] = {
      {0, AtLeastOneItem},  {1, AtLeastOneFile}, {3, AtLeastOneLink}, {4, ExactlyOneItem},
      {8, MoreThanOneItem}, {9, AtLeastOneItem}, {-1, AtLeastOneItem}};
  for (const auto &[row, rule] : rows)
    EXPECT_EQ(PLContextMenuOptionsSection::rule_of_row(row), rule) << row;
  EXPECT_EQ(PLContextMenuOptionsSection::row_of_rule(ExactlyOneFolder), 6);
  // A number that is no known rule selects the first row.
  EXPECT_EQ(PLContextMenuOptionsSection::row_of_rule(42), 0);
}

// Walks through both states of the check box. isHidden() reports a widget's own hidden flag, so
// these checks do not depend on the window being on screen.
TEST_F(CommandEditor, FoldersSameAsFilesShowsTheScanControlsAndUncheckingShowsTheFolderParts) {
  PLFoldersToTextSection *section = page->folders_section();
  page->set_editor_visible(true);
  EXPECT_TRUE(section->same_as_files_check()->isChecked());
  EXPECT_FALSE(section->same_as_files_group()->isHidden());
  EXPECT_TRUE(section->own_parts_group()->isHidden());
  // Until files are added from folders there is nothing to limit, so the depth row is disabled and
  // the filter hidden.
  EXPECT_FALSE(section->depth_row()->isEnabled());
  EXPECT_TRUE(section->folder_filter()->isHidden());

  section->add_files_check()->setChecked(true);
  EXPECT_TRUE(section->depth_row()->isEnabled());
  EXPECT_FALSE(section->folder_filter()->isHidden());
  // One filter widget serves both groups and moves between them, so its parent tells which group
  // holds it now.
  EXPECT_EQ(section->folder_filter()->parentWidget(), section->same_as_files_group());

  section->same_as_files_check()->setChecked(false);
  EXPECT_EQ(stack->undoText(), "Change Folders Same As Files");
  EXPECT_FALSE(command(0)->folders_same_as_files());
  EXPECT_TRUE(section->same_as_files_group()->isHidden());
  EXPECT_FALSE(section->own_parts_group()->isHidden());
  EXPECT_EQ(section->folder_filter()->parentWidget(), section->own_parts_group());
  // One step for each box changed; moving the filter to the other group adds none.
  EXPECT_EQ(stack->count(), 2);
}

// Unlike typed text, steps of the spin box do not merge: two clicks give two steps, and two undos
// are needed to return to the first depth.
TEST_F(CommandEditor, EachStepOfTheDepthSpinBoxIsAStepAndItNeverGoesBelowOne) {
  PLFoldersToTextSection *section = page->folders_section();
  section->add_files_check()->setChecked(true);
  section->limit_depth_check()->setChecked(true);
  EXPECT_EQ(stack->undoText(), "Change Limit Folder Depth");
  // Taken after the two boxes have pushed their own steps, so the difference counts the spin box
  // alone.
  const int before = stack->count();
  const int depth = command(0)->max_folder_depth();
  section->depth_spin()->stepUp();
  section->depth_spin()->stepUp();
  EXPECT_EQ(stack->count(), before + 2);
  EXPECT_EQ(stack->undoText(), "Change Maximum Folder Depth");
  EXPECT_EQ(command(0)->max_folder_depth(), depth + 2);
  EXPECT_EQ(section->depth_spin()->minimum(), 1);
  stack->undo();
  stack->undo();
  EXPECT_EQ(command(0)->max_folder_depth(), depth);
}

TEST_F(CommandEditor, LoadingAnotherCommandPushesNoStep) {
  // Command C sets texts, a sort order and a flag that differ from those of A. Loading one after
  // the other therefore changes the widgets, and any signal mistaken for an edit would show up as
  // a step.
  write_user_commands({command_json("A"),
                       command_json("C", R"(,"startText":"s","endText":"e","sortOrder":"name",)"
                                         R"("noStartEndTextIfOneItem":true)"),
                       builtin_command("Configure", "More Commands...")});
  // This is a second window, so the test reads the stack and the page from it and not from the
  // fixture's members, which were set from the first one.
  NorvalesApp &app = open_window();
  QUndoStack *undo = app.undo_stack();
  undo->clear();
  app.menu_controller()->select(1);
  const int after_select = undo->count();
  // Switches there and back without the list, so an increase in the count could come from loading
  // alone.
  app.pelorin_controller()->set_command(app.menu_controller()->commands().at(0));
  app.pelorin_controller()->set_command(app.menu_controller()->commands().at(1));
  EXPECT_EQ(undo->count(), after_select);
  PelorinMainWidget *shown = app.pelorin_controller()->main_widget();
  EXPECT_EQ(shown->additional_text_section()->start_edit()->text(), "s");
  EXPECT_TRUE(shown->additional_text_section()->one_item_check()->isChecked());
  EXPECT_EQ(shown->sort_section()->combo()->currentIndex(), PelorinCommand::ByName);
}

// The sections start folded. The header's slot opens them and set_editor_visible(false) closes
// them, which must also fold the header so that the two agree.
TEST_F(CommandEditor, ViewEditShowsAndHidesTheSectionsAndThePreviewStays) {
  EXPECT_TRUE(page->sections_area()->isHidden());
  page->on_view_edit_header_toggled(true);
  EXPECT_FALSE(page->sections_area()->isHidden());
  EXPECT_FALSE(page->preview_area()->isHidden());
  page->set_editor_visible(false);
  EXPECT_TRUE(page->sections_area()->isHidden());
  EXPECT_FALSE(page->header()->is_expanded());
  EXPECT_FALSE(page->preview_area()->isHidden());
}

// A new command opens the sections that are otherwise folded at the start, and the header has to
// show the same state.
TEST_F(CommandEditor, ANewCommandOpensItsSections) {
  window().new_command_btn_pressed();
  EXPECT_FALSE(page->sections_area()->isHidden());
  EXPECT_TRUE(page->header()->is_expanded());
}

TEST_F(CommandEditor, ThePartsAreasEditTheCommandsOwnLists) {
  const auto command = window().pelorin_controller()->current_command();
  ASSERT_TRUE(command);
  // Shared pointers are compared, so the area must hold the command's own list object. An equal
  // copy would fail, and edits made in it would not reach the command.
  EXPECT_EQ(page->files_section()->parts_area()->parts_list(), command->file_parts());
  EXPECT_EQ(page->folders_section()->parts_area()->parts_list(), command->folder_parts());
  // File parts offer checksums and properties, folder parts the folder contents.
  EXPECT_NE(page->files_section()->parts_area()->editor_for_type(ItemPartBase::Checksum), nullptr);
  EXPECT_EQ(page->files_section()->parts_area()->editor_for_type(ItemPartBase::FolderFiles),
            nullptr);
  EXPECT_NE(page->folders_section()->parts_area()->editor_for_type(ItemPartBase::FolderFiles),
            nullptr);
  EXPECT_EQ(page->folders_section()->parts_area()->editor_for_type(ItemPartBase::Checksum),
            nullptr);
}

// The fixture gives the window no items, so the hint takes the place of the preview.
TEST_F(CommandEditor, WithoutItemsThePreviewAreaShowsHowToSendSome) {
  EXPECT_FALSE(page->is_preview_page_shown());
  EXPECT_TRUE(page->preview_area()->no_paths()->label()->text().contains("No items selected"));
}

// --- Which controller takes a command ---------------------------------------

TEST_F(CommandEditor, ABuiltinEntryGoesToItsControllerAndATextCommandToTheEditor) {
  // Row 2 holds the built-in PasteFilename entry, which the last controller takes.
  window().menu_controller()->select(2);
  EXPECT_EQ(window().active_controller(), window().command_controllers().back());
  EXPECT_FALSE(window().main_app_ui()->duplicate_button()->isEnabled());
  // The editor keeps what it showed: the built-in entry is not its kind.
  EXPECT_EQ(window().pelorin_controller()->current_command(), nullptr);
  // The section still refers to A although the controller's current command is now null, so the
  // two can differ while a built-in entry is selected.
  EXPECT_EQ(page->separator_section()->command(), command(0));
  // Back on a text command, the editor controller takes over again and the section moves on to B.
  window().menu_controller()->select(1);
  EXPECT_EQ(window().active_controller(), window().pelorin_controller());
  EXPECT_TRUE(window().main_app_ui()->duplicate_button()->isEnabled());
  EXPECT_EQ(page->separator_section()->command(), command(1));
}

// The order of the controllers matters here: the one for text commands comes first and the one for
// built-in entries last.
TEST_F(CommandEditor, OnlyTheTextCommandControllerOffersDuplicateAndAnEditor) {
  CommandControllerBase *pelorin = window().command_controllers().front();
  CommandControllerBase *builtin = window().command_controllers().back();
  EXPECT_EQ(pelorin, window().pelorin_controller());
  EXPECT_TRUE(pelorin->can_duplicate());
  EXPECT_TRUE(pelorin->has_editor());
  EXPECT_FALSE(builtin->can_duplicate());
  EXPECT_FALSE(builtin->has_editor());
  // Each controller is offered a command of the other's kind and has to refuse it by returning
  // false.
  EXPECT_FALSE(builtin->set_command(command(0)));
  EXPECT_FALSE(pelorin->set_command(window().menu_controller()->commands().at(2)));
}

} // namespace
