// The main window: start-up selection, the keys, saving and its questions,
// resetting, and the window state kept between runs.
#include "configure/app/main_app_ui.h"
#include "configure/app/settings_names.h"
#include "configure/lists/commands_list_controller.h"
#include "configure/lists/commands_list_model.h"
#include "configure/lists/commands_list_widget.h"
#include "configure/lists/commands_table_view.h"
#include "configure/lists/no_commands_widget.h"
#include "configure/tests/qt_test_env.h"
#include "configure/tests/window_fixture.h"
#include "core/tests/test_support.h"

#include "commands/extensions_preset.h"
#include "commands/pelorin_command.h"
#include "configure/app/qt_text.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStackedLayout>
#include <QTabWidget>
#include <QTest>
#include <QUndoStack>

#include <fstream>
#include <sstream>
#include <vector>

namespace {

using namespace window_test;

// Reads the per-user commands file in binary, so tests that compare it before and after a save see
// the bytes as they are on disk, line ends included. A file that cannot be opened gives an empty
// string.
std::string user_file_text() {
  std::ifstream in(qt_test_env::user_commands_file(), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A save of a list without this entry stops to ask a question. Tests that want to save straight
// away put it in their menu list.
const std::string more_commands = builtin_command("Configure", "More Commands...");

class MainWindowTest : public WindowTest {};

// No user file is written first, so the window falls back to the shipped commands. The library's
// row 0 also shows that the shipped library is not empty, since an empty one has row -1.
TEST_F(MainWindowTest, OpensOnTheShippedCommandsWithTheFirstTextCommandCurrent) {
  NorvalesApp &app = open_window();
  EXPECT_EQ(app.active_tab(), 0);
  EXPECT_EQ(to_qstring(app.menu_controller()->current_command()->name()), "Names");
  EXPECT_EQ(app.library_controller()->current_index(), 0);
  EXPECT_FALSE(app.is_modified());
  EXPECT_EQ(app.undo_stack()->count(), 0);
  // The window is not shown in this test, so isVisible() would be false for the button in either
  // case. isVisibleTo() tells whether the button would show once its window does.
  EXPECT_FALSE(app.main_app_ui()->save_button()->isVisibleTo(&app));
  EXPECT_EQ(app.windowTitle(), QString());
  EXPECT_EQ(app.minimumSize(), QSize(600, 600));
}

TEST_F(MainWindowTest, TheFirstTextCommandIsCurrentWhenBuiltinsComeFirst) {
  // Row 0 is a built-in and row 1 the text command A, so start-up has to pass over the first row
  // and pick 1.
  write_user_commands(
      {builtin_command("PasteFilename", "Paste"), text_command("A"), more_commands});
  EXPECT_EQ(open_window().menu_controller()->current_index(), 1);
}

TEST_F(MainWindowTest, AStoredLibraryRowOutOfRangeOrNegativeBecomesRowZero) {
  write_user_commands({text_command("A"), more_commands},
                      {text_command("L1"), text_command("L2"), text_command("L3"),
                       text_command("L4"), text_command("L5")});
  // Five library rows make 0 to 4 valid. 7 lies past the end and -1 before the start, so both
  // become 0, while 3 is in range and is kept. The value has to be stored before the window opens,
  // as it is read at start-up.
  for (int stored : {7, -1, 3}) {
    QSettings().setValue(settings_names::library_commands_selected_index, stored);
    EXPECT_EQ(open_window().library_controller()->current_index(), stored == 3 ? 3 : 0) << stored;
  }
}

TEST_F(MainWindowTest, AnEmptyLibraryKeepsNoCurrentRow) {
  write_user_commands({text_command("A"), more_commands});
  EXPECT_EQ(open_window().library_controller()->current_index(), -1);
}

// The last command carries the same name and the same endText as library row 1, so it equals that
// command as a whole. That match opens tab 1 with row 1 current.
TEST_F(MainWindowTest, LastRunCommandEqualToALibraryCommandOpensTheLibraryTab) {
  write_user_commands({text_command("A"), text_command("B"), more_commands},
                      {text_command("L1"), text_command("Report", R"(,"endText":"!")")});
  write_last_command(text_command("Report", R"(,"endText":"!")"));
  // Without a stored row the menu list would start on its first text command, row 0. The 1
  // expected below therefore shows that opening on the library leaves the menu's own restored row
  // alone.
  QSettings().setValue(settings_names::menu_commands_selected_index, 1);
  NorvalesApp &app = open_window();
  EXPECT_EQ(app.active_tab(), 1);
  EXPECT_EQ(app.main_app_ui()->tab_widget()->currentIndex(), 1);
  EXPECT_EQ(app.library_controller()->current_index(), 1);
  EXPECT_EQ(app.menu_controller()->current_index(), 1);
  EXPECT_EQ(app.active_controller() != nullptr, true);
}

TEST_F(MainWindowTest, AStoredActiveTabOutsideTheTabsLeavesTheFirstTab) {
  // The tabs have indexes 0 and 1, so 2 is the first value past the end and -1 the first before
  // the start.
  for (int stored : {2, -1}) {
    QSettings().setValue(settings_names::active_tab, stored);
    EXPECT_EQ(open_window().main_app_ui()->tab_widget()->currentIndex(), 0) << stored;
  }
}

// on_cancel() writes the window state before it returns, so the settings can be read at once. The
// row is compared by value (2, command C); the geometry and the splitter are checked for being
// there, not for their content.
TEST_F(MainWindowTest, CancelSavesTheWindowStateAndTheNextStartRestoresIt) {
  write_user_commands({text_command("A"), text_command("B"), text_command("C"), more_commands});
  NorvalesApp &app = open_window();
  app.menu_controller()->select(2);
  app.on_cancel();
  EXPECT_EQ(app.result(), QDialog::Rejected);
  EXPECT_EQ(QSettings().value(settings_names::menu_commands_selected_index).toInt(), 2);
  EXPECT_TRUE(QSettings().contains(settings_names::window_geometry));
  EXPECT_TRUE(QSettings().contains(settings_names::horizontal_splitter));
}

// Escape ends with the same result as on_cancel() but leaves the settings alone. The last check
// relies on there being no stored row when the test starts, so nothing before it may write that
// key.
TEST_F(MainWindowTest, EscapeRejectsWithoutSavingTheWindowState) {
  NorvalesApp &app = open_window();
  app.show();
  app.setFocus();
  QTest::keyClick(&app, Qt::Key_Escape);
  EXPECT_EQ(app.result(), QDialog::Rejected);
  EXPECT_FALSE(QSettings().contains(settings_names::menu_commands_selected_index));
}

TEST_F(MainWindowTest, ReturnInAChildWidgetDoesNotCloseTheWindow) {
  NorvalesApp &app = open_window();
  app.show();
  auto *edit = new QLineEdit(&app);
  edit->show();
  edit->setFocus();
  // A line edit does not keep Return to itself: the key goes on to its parent, where a plain
  // QDialog would press its default button. The window has to stop that.
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_TRUE(app.isVisible());
  // 0 is also the value of QDialog::Rejected, so this line rules out an accepted window and the
  // one above a closed one.
  EXPECT_EQ(app.result(), 0);
}

TEST_F(MainWindowTest, ReturnOnTheWindowItselfRunsOk) {
  NorvalesApp &app = open_window();
  app.show();
  app.setFocus();
  // OK during a running preview waits for it, and the result would still be 0 at the check below.
  wait_for_preview();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  // The event goes straight to the window, past any child that may have the focus, and is handled
  // before sendEvent() returns.
  QCoreApplication::sendEvent(&app, &press);
  EXPECT_EQ(app.result(), QDialog::Accepted);
}

// Selecting a row is itself an undo step: the window starts on row 0, select(2) pushes the step,
// Control+Z goes back to 0 and Control+Y forward to 2.
TEST_F(MainWindowTest, ControlZAndControlYUndoAndRedo) {
  NorvalesApp &app = open_window();
  app.menu_controller()->select(2);
  QKeyEvent undo(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
  QCoreApplication::sendEvent(&app, &undo);
  EXPECT_EQ(app.menu_controller()->current_index(), 0);
  QKeyEvent redo(QEvent::KeyPress, Qt::Key_Y, Qt::ControlModifier);
  QCoreApplication::sendEvent(&app, &redo);
  EXPECT_EQ(app.menu_controller()->current_index(), 2);
}

// Help without a browser to open its page says so, and where the page is.
TEST_F(MainWindowTest, HelpThatCannotOpenThePageGivesItsAddress) {
  NorvalesApp &app = open_window();
  app.show();
  QPushButton *help = app.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Help);
  ASSERT_NE(help, nullptr);
  // A handler of the scheme that is not there, as a machine without a
  // browser: the page is not opened.
  QObject no_browser;
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &no_browser, "no_such_slot");
  // The answer has to be queued before the click. The box is modal, so mouseClick() does not
  // return until something has closed it.
  answer_next_box(QStringLiteral("OK"));
  QTest::mouseClick(help, Qt::LeftButton);
  // URL handlers hold for the whole process and this one points to a local object, so it has to be
  // taken out before the test ends.
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
  ASSERT_EQ(box_texts().size(), 1);
  EXPECT_TRUE(box_texts()[0].contains(
      QStringLiteral("https://www.norvale.com/pelorin/help/4.7/index.html?configure.html")))
      << box_texts()[0].toStdString();
  // No answer left over means that the box really took the queued OK.
  EXPECT_EQ(pending_answers(), 0);
  EXPECT_EQ(app.result(), 0);
}

// --- Saving ------------------------------------------------------------------

TEST_F(MainWindowTest, SavingWithoutMoreCommandsAsksAndCancelWritesNothing) {
  // Neither command is the More Commands entry, so the save has to ask. Cancel makes
  // save_stored_commands() return false, with the file unchanged and the window still modified.
  write_user_commands({text_command("A"), text_command("B")});
  NorvalesApp &app = open_window();
  app.new_command_btn_pressed();
  ASSERT_TRUE(app.is_modified());
  const std::string before = user_file_text();

  answer_next_box("Cancel");
  EXPECT_FALSE(app.save_stored_commands());
  EXPECT_EQ(user_file_text(), before);
  ASSERT_EQ(box_texts().size(), 1);
  EXPECT_TRUE(box_texts()[0].contains("does not contain the <i>More Commands</i> command"));
  EXPECT_TRUE(box_texts()[0].contains("Press <b>Save</b> if you still want to save"));
  EXPECT_TRUE(app.is_modified());

  // The list has not changed since the cancelled save, so the same question comes again. This time
  // Save lets the writing go on, and the window counts as unmodified afterwards.
  answer_next_box("Save");
  EXPECT_TRUE(app.save_stored_commands());
  EXPECT_NE(user_file_text(), before);
  EXPECT_FALSE(app.is_modified());
}

// Two boxes come in turn, and the answers are used in the order they were queued: Save answers the
// question about the changes, OK closes the refusal to write an empty list. The refused save also
// stops on_ok() from closing the window.
TEST_F(MainWindowTest, OkSaveWithAnEmptyListWarnsAndStaysOpen) {
  write_user_commands({text_command("A"), more_commands});
  NorvalesApp &app = open_window();
  // Both rows go, More Commands among them. Just two boxes are counted below, so the empty list is
  // refused without the question about the missing entry.
  select_rows(app.menu_controller(), {0, 1});
  app.menu_controller()->delete_selected();
  ASSERT_TRUE(app.menu_controller()->is_empty());

  answer_next_box("Save");
  answer_next_box("OK");
  app.on_ok();
  ASSERT_EQ(box_texts().size(), 2);
  EXPECT_TRUE(box_texts()[0].contains("You have made changes to the stored commands."));
  EXPECT_TRUE(
      box_texts()[0].contains("Press <b>Save</b> to save these changes, or <b>Don't Save</b>"));
  EXPECT_TRUE(box_texts()[1].contains("Cannot save empty context menu commands list."));
  EXPECT_EQ(app.result(), 0);
}

TEST_F(MainWindowTest, OkDontSaveClosesWithoutWriting) {
  write_user_commands({text_command("A"), more_commands});
  NorvalesApp &app = open_window();
  app.new_command_btn_pressed();
  const std::string before = user_file_text();
  // The new command's preview has to be done first: OK would otherwise wait for it, and the result
  // checked right after on_ok() would not be Accepted yet.
  wait_for_preview();
  answer_next_box("Don't Save");
  app.on_ok();
  EXPECT_EQ(app.result(), QDialog::Accepted);
  EXPECT_EQ(user_file_text(), before);
}

TEST_F(MainWindowTest, OkCancelInTheQuestionKeepsTheWindowOpen) {
  NorvalesApp &app = open_window();
  app.new_command_btn_pressed();
  answer_next_box("Cancel");
  app.on_ok();
  EXPECT_EQ(app.result(), 0);
}

// The window is modified when its presets differ, even if the command lists do not. The Save
// button and the question on OK follow the window's state, not the menu list's.
TEST_F(MainWindowTest, ChangingOnlyAPresetMakesTheWindowModified) {
  NorvalesApp &app = open_window();
  // A copy, so the preset added below does not reach the window until replace_filter_presets() is
  // called.
  ExtensionsPresets presets = app.filter_presets();
  presets.push_back(ExtensionsPreset(u"0f9c", u"Pictures", u"jpg;png"));
  app.replace_filter_presets(presets);
  EXPECT_TRUE(app.is_modified());
  EXPECT_TRUE(app.main_app_ui()->save_button()->isVisibleTo(&app));
  EXPECT_FALSE(app.menu_controller()->is_modified());
  answer_next_box("Cancel");
  app.on_ok();
  EXPECT_EQ(box_texts().size(), 1);

  // Putting back the presets as they were clears the modified state without a save: it comes from
  // a comparison with the stored presets, not from a flag that stays set once a change was made.
  presets.pop_back();
  app.replace_filter_presets(presets);
  EXPECT_FALSE(app.is_modified());
  EXPECT_FALSE(app.main_app_ui()->save_button()->isVisibleTo(&app));
}

TEST_F(MainWindowTest, ADeletedPresetLeavesItsCommandsPatternAndDropsTheLink) {
  write_user_commands({text_command("A"), more_commands});
  NorvalesApp &app = open_window();
  app.replace_filter_presets({ExtensionsPreset(u"p1", u"Pictures", u"jpg;png")});
  // The cast is unchecked, so row 0 has to be a text command. The reference is used through all
  // the replacements below, which therefore have to change the command in place and not put
  // another in the list.
  auto &command = static_cast<PelorinCommand &>(*app.menu_controller()->command_at(0));
  command.set_file_filter(true, u"p1", ItemFilter());
  // The command was linked to preset p1 with an empty filter of its own. Replacing the presets by
  // the same set is enough to bring the preset's pattern, jpg;png, into the command.
  app.replace_filter_presets(app.filter_presets());
  EXPECT_EQ(command.file_filter().pattern(), u"jpg;png");
  // With p1 gone the link becomes empty, but the pattern last taken from it stays and the filter
  // stays on, so the command goes on choosing the same files.
  app.replace_filter_presets({});
  EXPECT_EQ(command.file_filter_preset_uuid(), u"");
  EXPECT_EQ(command.file_filter().pattern(), u"jpg;png");
  EXPECT_TRUE(command.file_filter_enabled());
}

TEST_F(MainWindowTest, TheTemporaryRowIsNotSavedAndASaveLeavesTheWindowUnmodified) {
  write_user_commands({text_command("A"), more_commands});
  // The last command equals no stored one, so start-up adds it as a temporary row: two stored rows
  // and this one make the three checked below.
  write_last_command(text_command("Report"));
  NorvalesApp &app = open_window();
  ASSERT_EQ(app.menu_controller()->commands().size(), 3u);
  app.new_command_btn_pressed();
  ASSERT_TRUE(app.save_stored_commands());
  EXPECT_EQ(user_file_text().find("Report"), std::string::npos);
  EXPECT_FALSE(app.is_modified());
  EXPECT_TRUE(app.menu_controller()->commands().back()->is_temporary() ||
              app.menu_controller()->commands()[2]->is_temporary());

  // The new command may stand above or below the temporary row. Above, it pushes the row from 2 to
  // 3; below, it leaves it at 2. The row is therefore looked up before it is used.
  const int temporary_row = app.menu_controller()->commands()[2]->is_temporary() ? 2 : 3;
  // Committing turns the temporary row into an ordinary one. That counts as a change, and the next
  // save writes the command to the file.
  app.menu_controller()->commit_changes(temporary_row);
  EXPECT_TRUE(app.is_modified());
  ASSERT_TRUE(app.save_stored_commands());
  EXPECT_NE(user_file_text().find("Report"), std::string::npos);
  EXPECT_FALSE(app.is_modified());
}

// The list starts with A and the temporary Report. Deleting A leaves one row, yet a save would
// have nothing to write, so it is refused just as for a list without rows.
TEST_F(MainWindowTest, AListHoldingOnlyTheTemporaryRowCountsAsEmpty) {
  write_user_commands({text_command("A")});
  write_last_command(text_command("Report"));
  NorvalesApp &app = open_window();
  select_rows(app.menu_controller(), {0});
  app.menu_controller()->delete_selected();
  ASSERT_EQ(app.menu_controller()->commands().size(), 1u);
  answer_next_box("OK");
  EXPECT_FALSE(app.save_stored_commands());
  // value(0) gives an empty string when no box came up, so the test then fails here and does not
  // index past the end.
  EXPECT_TRUE(box_texts().value(0).contains("Cannot save empty context menu commands list."));
}

// The reset is one undo step that covers the list and its current row: the current row goes from 2
// to 0 with the reset, and a single undo brings back both the three commands and row 2.
TEST_F(MainWindowTest, ResetThenUndoRestoresTheListAndItsCurrentRow) {
  write_user_commands({text_command("A"), text_command("B"), more_commands});
  NorvalesApp &app = open_window();
  app.menu_controller()->select(2);
  app.reset_stored_commands();
  EXPECT_EQ(app.undo_stack()->undoText(), "Reset Stored Commands");
  EXPECT_EQ(names_of(app.menu_controller()->commands()).first(), "Names");
  EXPECT_EQ(app.menu_controller()->current_index(), 0);
  EXPECT_TRUE(app.is_modified());
  app.undo_stack()->undo();
  EXPECT_EQ(names_of(app.menu_controller()->commands()),
            QStringList({"A", "B", "More Commands..."}));
  EXPECT_EQ(app.menu_controller()->current_index(), 2);
}

std::string read_text(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(MainWindowTest, AFileThatCannotBeReadIsSaidSoAndOpensTheWindowWithTheDefaults) {
  const auto path = qt_test_env::user_commands_file();
  // An output stream does not create folders, so without this the file below would not be written.
  std::filesystem::create_directories(path.parent_path());
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before the window reads it.
  std::ofstream(path) << "{ not json";
  // The box comes up while open_window() runs, so its answer has to be waiting by then.
  answer_next_box("OK");
  NorvalesApp &app = open_window();
  EXPECT_EQ(names_of(app.menu_controller()->commands()).first(), "Names");
  ASSERT_EQ(box_texts().size(), 1);
  const QString text = box_texts()[0];
  EXPECT_TRUE(text.startsWith("Failed to load stored commands\nThe per-user commands file cannot "
                              "be used: "))
      << text.toStdString();
  EXPECT_TRUE(text.contains("Invalid JSON")) << text.toStdString();
  EXPECT_TRUE(text.contains("the default commands are used")) << text.toStdString();
  const QString copy = to_qstring(test_support::windows_path(path)) + ".bak";
  EXPECT_TRUE(text.contains("a copy of the file is kept as '" + copy + "'")) << text.toStdString();
  EXPECT_EQ(read_text(path.string() + ".bak"), "{ not json");
}

// Entries this version cannot read (a type of a newer version, a field of the
// wrong type) are said at start-up, and the file as it was is kept before a
// save can write the list without them.
TEST_F(MainWindowTest, DroppedEntriesAreSaidAndTheFileIsKeptBeforeTheSave) {
  // Entry 2 has an unknown type and entry 3 an array where the name should be a string. Entries
  // are counted from 1 in the messages, so A is entry 1 and More Commands entry 4.
  write_user_commands({text_command("A"), R"({"commandType":"FromANewerVersion","name":"Future"})",
                       R"({"commandType":"Pelorin","name":["B"],"separator":"","fileParts":[]})",
                       more_commands},
                      {text_command("Kept")});
  const std::string original = user_file_text();
  const auto path = qt_test_env::user_commands_file();
  answer_next_box("OK");
  NorvalesApp &app = open_window();
  EXPECT_EQ(names_of(app.menu_controller()->commands()), QStringList({"A", "More Commands..."}));
  ASSERT_EQ(box_texts().size(), 1);
  const QStringList lines = box_texts()[0].split('\n');
  // The heading, one line for each of the two dropped entries and the line about the copy. The
  // library command Kept is read without a word.
  ASSERT_EQ(lines.size(), 4) << box_texts()[0].toStdString();
  EXPECT_EQ(lines[0], "Failed to load stored commands");
  EXPECT_TRUE(lines[1].contains("\"menuCommands\" entry 2")) << lines[1].toStdString();
  EXPECT_TRUE(lines[1].endsWith("the entry is left out.")) << lines[1].toStdString();
  EXPECT_TRUE(lines[2].contains("\"menuCommands\" entry 3")) << lines[2].toStdString();
  const QString copy = to_qstring(test_support::windows_path(path)) + ".bak";
  EXPECT_EQ(lines[3], "A copy of the file as it was is kept as '" + copy + "'.");
  EXPECT_EQ(read_text(path.string() + ".bak"), original);

  app.new_command_btn_pressed();
  ASSERT_TRUE(app.save_stored_commands());
  EXPECT_EQ(user_file_text().find("Future"), std::string::npos);
  // The save rewrites the user's file but not the copy, which still holds the dropped entries.
  EXPECT_EQ(read_text(path.string() + ".bak"), original);
}

// What the reading passes over without dropping an entry (a library or
// presets value that is not an array, a part of an unknown type) is said in
// the same box, and the file as it was is kept before a save writes it
// without them.
TEST_F(MainWindowTest, WhatIsPassedOverIsSaidAndTheFileIsKeptBeforeTheSave) {
  // The array is left open after its second entry. The third case can then add its own command as
  // entry 3, while the other two close the array at once.
  const std::string menu = R"({"menuCommands":[)" + text_command("A") + "," + more_commands;
  const struct {
    const char *label;
    std::string file;
    QString line;     // the box's line for it, after the file's path
    std::string lost; // what the saved file no longer holds
  } cases[] = {
      {"library not an array",
       menu + R"(],"commandsLibrary":{"Mine":)" + text_command("Mine") +
           R"(},"extensionsPresets":[]})",
       R"("commandsLibrary" is not an array; the commands library of the file is left out.)",
       "Mine"},
      {"presets not an array",
       menu + R"(],"commandsLibrary":[],"extensionsPresets":{"uuid":"u","name":"Pictures",)"
              R"("extensions":"png"}})",
       R"("extensionsPresets" is not an array; the presets of the file are left out.)", "Pictures"},
      {"a part of an unknown type",
       menu + "," + text_command("Sum", R"(,"folderParts":[{"item-type":"hologram","depth":3}])") +
           R"(],"commandsLibrary":[],"extensionsPresets":[]})",
       R"("menuCommands" entry 3 ("Sum"): "folderParts" part 1 is of the unknown "item-type" )"
       R"("hologram"; the part is left out.)",
       "hologram"},
  };
  const auto path = qt_test_env::user_commands_file();
  const QString file_name = to_qstring(test_support::windows_path(path));
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    // Starts the round without the files of the one before, so that the copy compared below has to
    // come from this start.
    qt_test_env::clear_user_files();
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << c.file;
    // The texts pile up over the rounds, so the count is taken relative to this one: each round
    // adds one box, and the rounds start at 0, 1 and 2.
    const qsizetype boxes = box_texts().size();
    answer_next_box("OK");
    NorvalesApp &app = open_window();
    EXPECT_EQ(names_of(app.menu_controller()->commands()).first(), "A");
    ASSERT_EQ(box_texts().size(), boxes + 1);
    const QStringList lines = box_texts().back().split('\n');
    ASSERT_EQ(lines.size(), 3) << box_texts().back().toStdString();
    EXPECT_EQ(lines[0], "Failed to load stored commands");
    EXPECT_EQ(lines[1], file_name + ": " + c.line);
    EXPECT_EQ(lines[2], "A copy of the file as it was is kept as '" + file_name + ".bak'.");
    EXPECT_EQ(read_text(path.string() + ".bak"), c.file);

    app.new_command_btn_pressed();
    ASSERT_TRUE(app.save_stored_commands());
    // Each case names a word found in the part that was passed over and nowhere else in its file,
    // so its absence shows that the part was not written back.
    EXPECT_EQ(user_file_text().find(c.lost), std::string::npos);
    EXPECT_EQ(read_text(path.string() + ".bak"), c.file);
    // The saved file is read whole: no box at the next start.
    open_window();
    EXPECT_EQ(box_texts().size(), boxes + 1);
    close_window();
  }
}

// --- Pages and buttons -----------------------------------------------------------

TEST_F(MainWindowTest, DeletingTheLastCommandShowsTheEmptyPageAndUndoBringsTheEditorBack) {
  write_user_commands({text_command("A")});
  NorvalesApp &app = open_window();
  MainAppUi *ui = app.main_app_ui();
  EXPECT_TRUE(ui->delete_button()->isEnabled());
  select_rows(app.menu_controller(), {0});
  app.delete_command_btn_pressed();
  EXPECT_FALSE(ui->delete_button()->isEnabled());
  // Page 0 is the one for an empty list. After the undo below, an index above 1 is taken as an
  // editor page.
  EXPECT_EQ(ui->pages()->currentIndex(), 0);
  EXPECT_EQ(ui->no_commands_page()->message_label()->text(), "Context menu commands list is empty");
  EXPECT_TRUE(ui->no_commands_page()->reset_row()->isVisibleTo(ui->no_commands_page()));
  app.undo_stack()->undo();
  EXPECT_TRUE(ui->delete_button()->isEnabled());
  EXPECT_GT(ui->pages()->currentIndex(), 1);
}

// A button that hides or is disabled under the user's click hands the focus to
// the list it acts on, not to the next button: there Return does what the
// window's keys do in a list (nothing), where the next button, Duplicate,
// would have duplicated the command.
TEST_F(MainWindowTest, AButtonThatGoesAwayHandsTheFocusToItsList) {
  // The button is given as a pointer to a member function because the table is built before a
  // window exists; each round calls it on the window it has just opened.
  struct Case {
    const char *name;
    std::vector<std::string> menu;
    QPushButton *(MainAppUi::*button)() const;
  };
  const Case cases[] = {
      {"Save, after a delete",
       {text_command("A"), text_command("B"), more_commands},
       &MainAppUi::save_button},
      {"Delete, of the last command", {text_command("A")}, &MainAppUi::delete_button},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    write_user_commands(c.menu);
    NorvalesApp &app = open_window();
    app.show();
    QApplication::setActiveWindow(&app);
    // A widget gets the keyboard focus only in an active window, so the focus checks below mean
    // nothing before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&app));
    MainAppUi *ui = app.main_app_ui();
    CommandsTableView *view = ui->menu_list_widget()->view();
    const QModelIndex first = view->model()->index(0, CommandsListModel::NameColumn);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(first).center());
    ASSERT_TRUE(view->hasFocus());
    // The Save button is hidden while nothing has changed. Deleting row A brings it up; More
    // Commands stays in the list, so the save asks no question.
    if (c.button == &MainAppUi::save_button) QTest::keyClick(view, Qt::Key_Delete);
    QPushButton *button = (ui->*c.button)();
    ASSERT_TRUE(button->isVisible() && button->isEnabled());
    // Press and release are sent apart because the button takes the focus on the press and acts on
    // the release. In between the test can make sure that the focus really was on the button.
    QTest::mousePress(button, Qt::LeftButton);
    ASSERT_TRUE(button->hasFocus());
    QTest::mouseRelease(button, Qt::LeftButton);
    // Either way of going counts: Save is hidden once the changes are written, Delete is disabled
    // once the list is empty.
    ASSERT_FALSE(button->isVisible() && button->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), view);

    const QStringList rows = names_of(app.menu_controller()->commands());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(names_of(app.menu_controller()->commands()), rows);
    EXPECT_EQ(app.result(), 0);
    close_window();
  }
}

TEST_F(MainWindowTest, DuplicateIsOfferedForTextCommandsOnly) {
  write_user_commands({text_command("A"), more_commands});
  NorvalesApp &app = open_window();
  EXPECT_TRUE(app.main_app_ui()->duplicate_button()->isEnabled());
  app.menu_controller()->select(1);
  EXPECT_FALSE(app.main_app_ui()->duplicate_button()->isEnabled());
}

TEST_F(MainWindowTest, AnEmptyLibraryShowsItsMessageWithoutTheResetButton) {
  write_user_commands({text_command("A"), more_commands});
  NorvalesApp &app = open_window();
  // Both lists share the page for an empty list, and its content follows the active tab. For the
  // library the reset row is hidden, unlike for the menu list.
  app.main_app_ui()->set_active_tab(1);
  EXPECT_EQ(app.active_tab(), 1);
  EXPECT_EQ(app.main_app_ui()->no_commands_page()->message_label()->text(),
            "Commands library is empty");
  EXPECT_FALSE(app.main_app_ui()->no_commands_page()->reset_row()->isVisibleTo(
      app.main_app_ui()->no_commands_page()));
}

TEST_F(MainWindowTest, UndoAndRedoActionsFollowTheStack) {
  NorvalesApp &app = open_window();
  app.menu_controller()->select(1);
  QAction *undo = nullptr;
  // The window gives no direct access to the action, so it is found by its text.
  for (QAction *action : app.findChildren<QAction *>())
    if (action->text() == "Undo") undo = action;
  ASSERT_NE(undo, nullptr);
  EXPECT_TRUE(undo->isEnabled());
  EXPECT_EQ(undo->toolTip(), "Select Stored Command");
  // Opening the window pushes no step and select(1) pushed one, so a single undo uses up the stack
  // and disables the action.
  undo->trigger();
  EXPECT_FALSE(undo->isEnabled());
}

} // namespace

#include "configure/app/qt_clipboard_backend.h"
#include "configure/editor/pelorin_controller.h"
#include "configure/editor/preview_generator.h"
#include "configure/gallery/gallery_widget.h"
#include "core/tests/test_support.h"

#include <QClipboard>
#include <QGuiApplication>

#include <optional>
#include <string>

#ifdef _WIN32
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>
#endif

namespace {

using namespace window_test;

// googletest builds a new fixture object for each test, so the folder and the clipboard object
// last for one test and are not shared.
class CopyOnOk : public WindowTest {
protected:
  test_support::TempFolder folder;
  ScopedQtClipboard clipboard;
};

TEST_F(CopyOnOk, OkCopiesTheTextAndTheNextStartPreselectsThatCommand) {
  const auto file = folder.write_file(u"report.txt", "x");
  write_user_commands({text_command("A"), text_command("B", R"(,"startText":"[")"),
                       builtin_command("Configure", "More Commands...")});
  NorvalesApp &app = open_window();
  deliver(-1, {to_qstring(test_support::windows_path(file))});
  app.menu_controller()->select(1);
  wait_for_preview();
  app.on_ok();
  EXPECT_EQ(app.result(), QDialog::Accepted);
  // B puts its start text "[" before the file name, which gives "[report.txt". The bracket also
  // shows that row 1 was copied and not A, which has no start text.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "[report.txt");
  EXPECT_TRUE(
      std::filesystem::exists(qt_test_env::user_commands_file().parent_path() / "LastCmd.json"));

  NorvalesApp &again = open_window();
  EXPECT_EQ(again.menu_controller()->current_index(), 1);
  // The command kept by OK equals stored row 1, so the next start selects that row and adds no
  // temporary one: the count stays at 3.
  EXPECT_EQ(again.menu_controller()->commands().size(), 3u);
}

#ifdef _WIN32
// The text on the system's clipboard as another program reads it.
std::optional<std::wstring> system_clipboard_text() {
  // The clipboard can be open in one window at a time, so this fails while another program has it.
  // The result is then empty, as it is when there is no Unicode text.
  if (!OpenClipboard(nullptr)) return std::nullopt;
  std::optional<std::wstring> text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto *chars = static_cast<const wchar_t *>(GlobalLock(data))) {
      // The handle belongs to the clipboard and must not be freed or used after CloseClipboard(),
      // so the characters are copied out here, up to the terminating zero.
      text = chars;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

// After OK another program finds the whole text (lines and all, in UTF-16) on
// the clipboard, and the command is kept in the user's roaming folder as the
// shell names it.
TEST_F(CopyOnOk, TheTextIsOnTheSystemClipboardAndTheCommandInTheRoamingFolder) {
  // The file names hold characters outside ASCII, so a conversion through a narrow code page on
  // the way to the clipboard could lose them.
  const QStringList items = {
      to_qstring(test_support::windows_path(folder.write_file(u"caf\u00e9.txt", "x"))),
      to_qstring(test_support::windows_path(folder.write_file(u"\u65e5\u672c.txt", "x")))};
  write_user_commands({text_command("A"), text_command("B", R"(,"startText":"[")"),
                       builtin_command("Configure", "More Commands...")});
  NorvalesApp &app = open_window();
  deliver(-1, items);
  app.menu_controller()->select(1);
  wait_for_preview();
  const QString expected = app.pelorin_controller()->preview()->text();
  // Makes sure the text has a line end after the first name; otherwise the comparison below would
  // say nothing about lines.
  ASSERT_TRUE(expected.contains(QStringLiteral("caf\u00e9.txt\r\n")));
  app.on_ok();
  EXPECT_EQ(app.result(), QDialog::Accepted);
  EXPECT_EQ(system_clipboard_text(), expected.toStdWString());

  PWSTR roaming = nullptr;
  ASSERT_TRUE(SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &roaming)));
  const std::filesystem::path last =
      std::filesystem::path(roaming) / L"Norvale" / L"Pelorin" / L"LastCmd.json";
  // The shell allocated the string and the caller has to free it, which can be done once the path
  // has its own copy.
  CoTaskMemFree(roaming);
  std::ifstream in(last, std::ios::binary);
  ASSERT_TRUE(in) << last.string();
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find(R"("name":"B")"), std::string::npos) << text.str();
}
#endif

TEST_F(CopyOnOk, OkWhileThePreviewRunsWaitsForTheText) {
  write_user_commands({text_command("A"), builtin_command("Configure", "More Commands...")});
  NorvalesApp &app = open_window();
  deliver(-1, {to_qstring(test_support::windows_path(folder.write_file(u"w.txt", "x")))});
  // The test is about OK during a running preview, so it stops here if the preview is already
  // done. For the same reason wait_for_preview() is not called.
  ASSERT_TRUE(app.pelorin_controller()->preview()->is_generating());
  app.on_ok();
  EXPECT_EQ(app.result(), 0);
  EXPECT_NE(app.pelorin_controller()->wait_dialog(), nullptr);
  // Runs the event loop for up to 20 seconds, so the preview can finish and the waiting OK can
  // then copy the text and accept the window.
  ASSERT_TRUE(QTest::qWaitFor([&] { return app.result() == QDialog::Accepted; }, 20000));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "w.txt");
}

TEST_F(CopyOnOk, OkWithTheGalleryShownCopiesTheGalleryCommandsText) {
  // The start text marks the output of the list's own command. A clipboard text beginning with
  // "list:" would mean that OK took the editor's command and not the one chosen in the gallery.
  write_user_commands({text_command("A", R"(,"startText":"list:")"),
                       builtin_command("Configure", "More Commands...")});
  NorvalesApp &app = open_window();
  deliver(-1, {to_qstring(test_support::windows_path(folder.write_file(u"g.txt", "x")))});
  app.gallery_btn_pressed();
  GalleryWidget *gallery = app.main_app_ui()->gallery();
  ASSERT_TRUE(gallery->has_command_selected());
  // The gallery has a preview of its own, apart from the editor's, and this is the one OK copies
  // from here.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !gallery->preview()->is_generating(); }, 20000));
  app.on_ok();
  ASSERT_TRUE(QTest::qWaitFor([&] { return app.result() == QDialog::Accepted; }, 20000));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), gallery->preview()->text());
  EXPECT_FALSE(QGuiApplication::clipboard()->text().startsWith("list:"));
}

} // namespace
