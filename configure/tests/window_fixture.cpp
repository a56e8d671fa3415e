/*
 * Prepares the user files, opens a window on them and answers its modal dialogs, so a test can
 * drive the program without a user. SetUp clears files and settings and installs a dialog runner
 * that takes one queued answer per dialog, oldest first; TearDown fails the test if answers are
 * left over. A test therefore writes its command files after SetUp and before open_window, and
 * queues each answer before the call that shows the dialog. Work that ends later has waiting
 * helpers with a limit of 20000 milliseconds.
 */
#include "configure/tests/window_fixture.h"

#include "configure/app/modal.h"
#include "configure/app/norvales_named_pipe_server.h"
#include "configure/app/qt_text.h"
#include "configure/editor/pelorin_controller.h"
#include "configure/editor/preview_generator.h"
#include "configure/lists/commands_list_controller.h"
#include "configure/lists/commands_list_model.h"
#include "configure/tests/qt_test_env.h"
#include "core/tests/test_support.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <fstream>

namespace window_test {

// The name goes in unescaped, and extra is raw JSON placed after fileParts, so when not empty it
// must begin with a comma. The raw string writes \r\n as JSON escapes, not as real line ends.
std::string text_command(const std::string &name, const std::string &extra) {
  return R"({"commandType":"Pelorin","name":")" + name +
         R"(","separator":"\r\n","fileParts":[{"name-type":"full-name","item-type":"name"}])" +
         extra + "}";
}

std::string builtin_command(const std::string &type, const std::string &name) {
  return R"({"commandType":")" + type + R"(","name":")" + name + R"("})";
}

namespace {

std::string join(const std::vector<std::string> &items) {
  std::string result;
  for (const auto &item : items) {
    if (!result.empty()) result += ',';
    result += item;
  }
  return result;
}

} // namespace

void write_user_commands(const std::vector<std::string> &menu,
                         const std::vector<std::string> &library, const std::string &presets) {
  const auto path = qt_test_env::user_commands_file();
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << R"({"menuCommands":[)" << join(menu) << R"(],"commandsLibrary":[)" << join(library)
      << R"(],"extensionsPresets":)" << presets << "}";
}

void write_last_command(const std::string &json) {
  const auto path = qt_test_env::user_commands_file().parent_path() / "LastCmd.json";
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << json;
}

QStringList write_small_files(const test_support::TempFolder &folder, std::u16string_view stem,
                              int count) {
  QStringList paths;
  for (int i = 0; i < count; ++i) {
    // Stem f and count 3 give fa.txt, fb.txt and fc.txt; beyond 26 the names run past z.
    const std::u16string name = std::u16string(stem) + char16_t(u'a' + i) + u".txt";
    paths << to_qstring(test_support::windows_path(folder.write_file(name, "x")));
  }
  return paths;
}

QStringList names_of(const CommandsList &commands) {
  QStringList names;
  for (const auto &command : commands)
    names << to_qstring(command->name());
  return names;
}

void select_rows(CommandsListController *list, std::initializer_list<int> rows) {
  QItemSelectionModel *selection = list->selection_model();
  // Clearing first makes the given rows the whole selection. Selecting through the model leaves
  // its current index alone.
  selection->clearSelection();
  for (int row : rows)
    selection->select(list->model()->index(row, 0),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

int click_button(QMessageBox &box, const QString &text) {
  for (QAbstractButton *button : box.buttons()) {
    // Removes the shortcut marker from a copy of the label, so "&Yes" matches "Yes".
    if (button->text().remove(QLatin1Char('&')) == text) {
      button->click();
      return box.result();
    }
  }
  ADD_FAILURE() << "no button " << text.toStdString() << " in the box";
  return QDialog::Rejected;
}

void WindowTest::SetUp() {
  qt_test_env::clear_user_files();
  QSettings().clear();
  modal::set_dialog_runner([this](QDialog &dialog) {
    if (auto *box = qobject_cast<QMessageBox *>(&dialog)) box_texts_ << box->text();
    // A dialog nobody expected fails the test and is rejected, so the run goes on and does not
    // hang.
    if (answers_.empty()) {
      ADD_FAILURE() << "unexpected modal dialog: "
                    << (qobject_cast<QMessageBox *>(&dialog)
                            ? qobject_cast<QMessageBox *>(&dialog)->text().toStdString()
                            : dialog.metaObject()->className());
      return int(QDialog::Rejected);
    }
    // Taken off the queue before it runs, because an answer may itself lead to another dialog that
    // needs the next one.
    auto answer = std::move(answers_.front());
    answers_.pop_front();
    return answer(dialog);
  });
}

void WindowTest::TearDown() {
  // The window closes while the runners are still in place, so a dialog shown on closing is still
  // answered.
  close_window();
  modal::set_dialog_runner({});
  modal::set_menu_runner({});
  EXPECT_TRUE(answers_.empty()) << answers_.size() << " answers were not used";
}

NorvalesApp &WindowTest::open_window() {
  // The old window goes first; make_unique alone would build the new one while the old still
  // lived.
  close_window();
  window_ = std::make_unique<NorvalesApp>();
  return *window_;
}

void WindowTest::close_window() {
  window_.reset();
  // Deferred deletions and queued calls of the closed window end here.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

void WindowTest::deliver(int command_index, const QStringList &paths) {
  QSignalSpy replaced(window_.get(), &NorvalesApp::selection_replaced);
  window_->on_context_menu_selected(command_index, paths);
  // The signal may already have come during the call, and waiting for another would then time out.
  ASSERT_TRUE(replaced.count() > 0 || replaced.wait(20000));
}

void WindowTest::wait_for_preview() {
  PelorinController *pelorin = window_->pelorin_controller();
  ASSERT_TRUE(QTest::qWaitFor([pelorin] { return !pelorin->preview()->is_generating(); }, 20000));
}

void WindowTest::wait_until_listening() {
  NorvalesNamedPipeServer *server = window_->pipe_server();
  ASSERT_TRUE(QTest::qWaitFor([server] { return server->is_listening(); }, 20000));
}

void WindowTest::answer_next_dialog(std::function<int(QDialog &)> answer) {
  answers_.push_back(std::move(answer));
}

void WindowTest::answer_next_box(const QString &button_text) {
  // The text is captured by value, since the answer runs after this function has returned.
  answer_next_dialog([button_text](QDialog &dialog) {
    auto *box = qobject_cast<QMessageBox *>(&dialog);
    if (box == nullptr) {
      ADD_FAILURE() << "expected a message box, got " << dialog.metaObject()->className();
      return int(QDialog::Rejected);
    }
    return click_button(*box, button_text);
  });
}

} // namespace window_test
