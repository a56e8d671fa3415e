// A fixture for tests of the main window: fresh settings and user files, a
// stored-commands file of the test's making, and modal boxes answered by the
// test instead of a user.
#pragma once

#include "configure/app/norvales_app.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CommandsListController;
class QDialog;
class QMessageBox;

namespace test_support {
class TempFolder;
}

namespace window_test {

// The JSON of a stored text command that writes each item's name; a built-in
// entry of a command type ("Configure", "PasteFilename", ...).
std::string text_command(const std::string &name, const std::string &extra = {});
std::string builtin_command(const std::string &type, const std::string &name);
// Writes the per-user stored-commands file; the presets are a JSON array.
void write_user_commands(const std::vector<std::string> &menu,
                         const std::vector<std::string> &library = {},
                         const std::string &presets = "[]");
// Writes the last-run command file (LastCmd.json) with that text.
void write_last_command(const std::string &json);
// Writes `count` one-byte files <stem>a.txt, <stem>b.txt... in the folder and
// returns their paths as the extension names them.
QStringList write_small_files(const test_support::TempFolder &folder, std::u16string_view stem,
                              int count);
// The names of a list's rows.
QStringList names_of(const CommandsList &commands);

// Selects exactly these whole rows of a list (as Ctrl+clicks would).
void select_rows(CommandsListController *list, std::initializer_list<int> rows);

// Clicks the message box's button with that text (a standard button's text
// as Qt shows it); fails the test when there is none.
int click_button(QMessageBox &box, const QString &text);

class WindowTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Builds the window over the current user files and settings.
  NorvalesApp &open_window();
  void close_window();
  NorvalesApp &window() { return *window_; }

  // Hands the window a request as the listener does and waits until the
  // window has taken its items.
  void deliver(int command_index, const QStringList &paths);

  // Runs the event loop until the stored-command preview has its text.
  void wait_for_preview();
  // Runs the event loop until the window's request listener is up.
  void wait_until_listening();

  // The next modal loop runs this answer; a modal loop without an answer
  // fails the test and is rejected.
  void answer_next_dialog(std::function<int(QDialog &)> answer);
  // Answers the next message box by clicking the button with that text.
  void answer_next_box(const QString &button_text);
  // The texts of every message box shown so far.
  const QStringList &box_texts() const { return box_texts_; }
  int pending_answers() const { return static_cast<int>(answers_.size()); }

private:
  std::unique_ptr<NorvalesApp> window_;
  std::deque<std::function<int(QDialog &)>> answers_;
  QStringList box_texts_;
};

} // namespace window_test
