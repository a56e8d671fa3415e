// Requests from File Explorer: the listener's checks and parsing, and what the
// window does with the received paths and entry index.
#include "configure/app/main_app_ui.h"
#include "configure/app/norvales_named_pipe_server.h"
#include "configure/app/request_items.h"
#include "configure/editor/exemplar_item_provider.h"
#include "configure/editor/pelorin_controller.h"
#include "configure/editor/pelorin_main_widget.h"
#include "configure/editor/pl_parts_sections.h"
#include "configure/editor/preview_generator.h"
#include "configure/filters/pl_file_filter_widget.h"
#include "configure/lists/commands_list_controller.h"
#include "configure/lists/commands_list_model.h"
#include "configure/tests/request_client.h"
#include "configure/tests/window_fixture.h"

#include "configure/app/qt_text.h"
#include "core/items_set.h"
#include "core/tests/test_support.h"

#include <QAction>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QUndoStack>

#include <system_error>

namespace {

using namespace window_test;

// The listener's handler, reachable without a listener thread.
class Parser : public NorvalesNamedPipeServer {
public:
  // Passes a null pointer to the base constructor and never calls start(), so a test using Parser
  // needs neither a pipe nor a window.
  Parser() : NorvalesNamedPipeServer(nullptr) {}
  // Hands the bytes straight to handle_message in the calling thread, which is why a spy can be
  // read right after feed returns, with no waiting.
  void feed(const std::string &message) {
    handle_message(std::vector<char>(message.begin(), message.end()));
  }
};

// One row of the parsing table. When signalled is false, the test stops after checking that
// nothing was emitted, so index and paths in such a row are only fillers.
struct MessageCase {
  // Also serves as the test's name suffix, so it must be unique within the table and hold only
  // characters GoogleTest accepts in a name.
  const char *title;
  const char *message;
  bool signalled;
  int index;
  QStringList paths;
};

class RequestParsing : public ::testing::TestWithParam<MessageCase> {};

// The count is asserted before spy[0] is read, because indexing an empty spy would be out of
// range. Rows that expect no signal return before that point.
TEST_P(RequestParsing, IndexAndPaths) {
  const MessageCase &c = GetParam();
  Parser parser;
  QSignalSpy spy(&parser, &NorvalesNamedPipeServer::context_menu_selected);
  parser.feed(c.message);
  ASSERT_EQ(spy.count(), c.signalled ? 1 : 0);
  if (!c.signalled) return;
  EXPECT_EQ(spy[0][0].toInt(), c.index);
  EXPECT_EQ(spy[0][1].toStringList(), c.paths);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RequestParsing,
    ::testing::Values(
        MessageCase{"IndexAndPath", R"({"paths":["Z:\\a"],"commandIndex":4})", true, 4, {"Z:\\a"}},
        MessageCase{"KeyOrderAndOtherKeysDoNotMatter",
                    R"({"x":1,"commandIndex":0,"paths":["Z:\\a","Z:\\b"]})",
                    true,
                    0,
                    {"Z:\\a", "Z:\\b"}},
        MessageCase{
            "FractionalIndex", R"({"paths":["Z:\\a"],"commandIndex":2.5})", true, -1, {"Z:\\a"}},
        MessageCase{
            "IndexAsText", R"({"paths":["Z:\\a"],"commandIndex":"3"})", true, -1, {"Z:\\a"}},
        MessageCase{"MissingIndex", R"({"paths":["Z:\\a"]})", true, -1, {"Z:\\a"}},
        MessageCase{
            "IndexPastInt", R"({"paths":["Z:\\a"],"commandIndex":1e12})", true, -1, {"Z:\\a"}},
        MessageCase{"OnlyNonEmptyStringsArePaths",
                    R"({"paths":["",5,"Z:\\a",null],"commandIndex":1})",
                    true,
                    1,
                    {"Z:\\a"}},
        MessageCase{"APathHoldingNulIsRefused",
                    R"({"paths":["Z:\\a\u0000b","Z:\\a","\u0000"],"commandIndex":1})",
                    true,
                    1,
                    {"Z:\\a"}},
        MessageCase{"OnlyPathsHoldingNul", R"({"paths":["Z:\\a\u0000"]})", false, 0, {}},
        MessageCase{"EmptyPaths", R"({"paths":[],"commandIndex":1})", false, 0, {}},
        MessageCase{"PathsNotAnArray", R"({"paths":"Z:\\a","commandIndex":1})", false, 0, {}},
        MessageCase{"TopLevelArray", R"([{"paths":["Z:\\a"]}])", false, 0, {}},
        MessageCase{"InvalidJson", R"({"paths":["Z:\\a")", false, 0, {}},
        MessageCase{"Empty", "", false, 0, {}}),
    [](const auto &info) { return std::string(info.param.title); });

// A valid request padded with spaces to exactly the given size.
std::string request_of_size(std::size_t size, const QString &path = QStringLiteral("Z:\\tmp")) {
  // With the default path the compact JSON is 39 bytes, so a size of 8388608 adds 8388569 spaces.
  // JSON allows whitespace after the value, which keeps the padded text valid.
  QJsonObject request{{"paths", QJsonArray{path}}, {"commandIndex", -1}};
  std::string message = QJsonDocument(request).toJson(QJsonDocument::Compact).toStdString();
  // The size must be at least the length of the JSON: the subtraction is unsigned and would wrap
  // to a huge count otherwise.
  message.append(size - message.size(), ' ');
  return message;
}

// The limit is 8388608 bytes, 8 * 1024 * 1024. The spy counts across both calls, so a count that
// is still 1 after the second feed means the longer message emitted nothing.
TEST(RequestSize, ExactlyTheLimitIsParsedOneByteMoreIsDropped) {
  Parser parser;
  QSignalSpy spy(&parser, &NorvalesNamedPipeServer::context_menu_selected);
  parser.feed(request_of_size(8388608));
  EXPECT_EQ(spy.count(), 1);
  parser.feed(request_of_size(8388609));
  EXPECT_EQ(spy.count(), 1);
}

// Runs requests against an open window. Some tests go through the real listener with send, others
// hand the paths and index over with deliver or call the window's slot directly.
class Requests : public WindowTest {
protected:
  // The files and the commands are written before open_window, so the window starts with them in
  // place.
  void SetUp() override {
    WindowTest::SetUp();
    a = folder.write_file(u"a.txt", "aaa");
    b = folder.write_file(u"b.txt", "bbbb");
    c = folder.write_file(u"sub/c.txt", "c");
    // The first list fills the menu: rows 0, 1 and 2 are A, B and C, and the built-in command
    // follows. The tests' indexes refer to these rows, and A is the current one after opening. The
    // second list is the library.
    write_user_commands({text_command("A"), text_command("B"), text_command("C"),
                         builtin_command("Configure", "More Commands...")},
                        {text_command("L1")});
    open_window();
  }

  // Requests and the items' full_path must use the same Windows form for the comparisons to hold,
  // so every expected path goes through here too.
  static QString path_of(const std::filesystem::path &file) {
    return to_qstring(test_support::windows_path(file));
  }

  // Asks the window for its set on each call, since a request replaces the set object. The order
  // of the items is kept, and the tests compare it.
  QStringList selected_paths() {
    QStringList paths;
    for (const auto &item : window().selected_items()->selected())
      paths << to_qstring(item->full_path());
    return paths;
  }

  // Sends a request through the listener and waits for the window to take it.
  void send(const QStringList &paths, int command_index) {
    // Holding the old set keeps it alive while waiting, so a new set cannot be given the same
    // address and be mistaken for the old one.
    const auto before = window().selected_items();
    ASSERT_TRUE(request_client::send(request_client::request(paths, command_index)));
    // qWaitFor runs the event loop while it polls, which lets the window handle what the listener
    // passes on. The wait ends as soon as the set object differs, even if the new set holds the
    // same paths.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().selected_items() != before; }, 20000));
  }

  test_support::TempFolder folder;
  std::filesystem::path a, b, c;
};

// An index of -1 asks for no command: the menu stays on row 0 and the undo stack stays empty. The
// example item is the first path of the request.
TEST_F(Requests, AReceivedRequestReplacesTheItemsAndSetsTheExampleItem) {
  ASSERT_NO_FATAL_FAILURE(wait_until_listening());
  send({path_of(a), path_of(b)}, -1);
  EXPECT_EQ(selected_paths(), QStringList({path_of(a), path_of(b)}));
  ASSERT_NE(window().exemplar_item_provider()->item(), nullptr);
  EXPECT_EQ(to_qstring(window().exemplar_item_provider()->item()->item()->full_path()), path_of(a));
  EXPECT_EQ(window().menu_controller()->current_index(), 0);
  EXPECT_EQ(window().undo_stack()->count(), 0);

  // A second request replaces the first one's items completely.
  send({path_of(c)}, -1);
  EXPECT_EQ(selected_paths(), QStringList({path_of(c)}));
}

// 400 rounds of two paths plus one make 801. Even at 11 bytes for each path the message would be
// 8811 bytes, more than 8192. Repeated paths are kept as separate items, and c in last place shows
// that the end of the message arrived.
TEST_F(Requests, AMessageAboveEightKilobytesArrivesWhole) {
  ASSERT_NO_FATAL_FAILURE(wait_until_listening());
  QStringList paths;
  for (int i = 0; i < 400; ++i)
    paths << path_of(a) << path_of(b);
  paths << path_of(c);
  send(paths, -1);
  EXPECT_EQ(selected_paths().size(), 801);
  EXPECT_EQ(selected_paths().last(), path_of(c));
}

TEST_F(Requests, TheLimitHoldsThroughTheListenerToo) {
  ASSERT_NO_FATAL_FAILURE(wait_until_listening());
  QSignalSpy spy(window().pipe_server(), &NorvalesNamedPipeServer::context_menu_selected);
  // The oversized request names a and the accepted one names b, so the single recorded signal
  // tells which of them got through. Only the second send is asserted; for the first, what counts
  // is that no signal comes of it.
  request_client::send(request_of_size(8388609, path_of(a)));
  ASSERT_TRUE(request_client::send(request_of_size(8388608, path_of(b))));
  ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() >= 1; }, 20000));
  // Gives a late signal from the oversized request time to show up before the count is checked.
  QTest::qWait(50);
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy[0][1].toStringList(), QStringList({path_of(b)}));
}

// The second listener is started while the window's own is already listening. Once it has stopped,
// a request must still change the window's items, and the second spy must have seen nothing.
TEST_F(Requests, ASecondListenerEndsAndRequestsKeepReachingTheFirstWindow) {
  ASSERT_NO_FATAL_FAILURE(wait_until_listening());
  NorvalesNamedPipeServer second(nullptr);
  QSignalSpy second_spy(&second, &NorvalesNamedPipeServer::context_menu_selected);
  second.start();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !second.is_listening(); }, 20000));
  send({path_of(a)}, -1);
  EXPECT_EQ(selected_paths(), QStringList({path_of(a)}));
  EXPECT_EQ(second_spy.count(), 0);
}

TEST_F(Requests, AnIndexSelectsThatMenuRowAndSwitchesFromTheLibrary) {
  // Starts from tab 1 so that the switch to tab 0 can be seen. Both the window's own record of the
  // tab and the tab widget are checked, as the two must agree.
  window().main_app_ui()->set_active_tab(1);
  deliver(2, {path_of(a)});
  EXPECT_EQ(window().active_tab(), 0);
  EXPECT_EQ(window().main_app_ui()->tab_widget()->currentIndex(), 0);
  EXPECT_EQ(window().menu_controller()->current_index(), 2);
  EXPECT_EQ(window().undo_stack()->undoText(), "Select Stored Command");
}

// The pattern typed into A's filter is no step yet when a request selects B:
// it becomes one step of A, before the selection, and undoes on A.
TEST_F(Requests, TypingNotYetPushedStaysWithItsCommandWhenARequestSelectsAnother) {
  PelorinController *pelorin = window().pelorin_controller();
  // Holding the command itself lets the test inspect A after the selection has moved to B.
  const std::shared_ptr<PelorinCommand> command_a = pelorin->current_command();
  ASSERT_EQ(command_a->name(), u"A");
  PLFileFilterWidget *filter = pelorin->main_widget()->files_section()->file_filter();
  filter->type_combo()->setCurrentIndex(2); // Wildcard: a step of its own
  QTest::keyClicks(filter->pattern_edit(), "*.txt");
  // Confirms the starting point: the text is in the field but has not reached the command.
  ASSERT_EQ(command_a->file_filter().pattern(), u"");
  QUndoStack *stack = window().undo_stack();
  // Counted after the type change, so that step is not part of the difference. If steps is 1, the
  // typing lands at position 1, the selection at position 2, and the count becomes 3.
  const int steps = stack->count();

  deliver(1, {path_of(a)});
  ASSERT_EQ(pelorin->current_command()->name(), u"B");
  EXPECT_EQ(command_a->file_filter().pattern(), u"*.txt");
  // The typed pattern must not end up in B, whose filter stays off.
  EXPECT_FALSE(pelorin->current_command()->file_filter_enabled());
  ASSERT_EQ(stack->count(), steps + 2);
  EXPECT_EQ(stack->text(steps), "Change Filter Pattern");
  EXPECT_EQ(stack->text(steps + 1), "Select Stored Command");

  stack->undo(); // back to A
  ASSERT_EQ(pelorin->current_command(), command_a);
  EXPECT_EQ(filter->pattern_edit()->text(), "*.txt");
  stack->undo(); // the typing, as one step
  EXPECT_EQ(command_a->file_filter().pattern(), u"");
  // The mode stays Wildcard because the type change is an earlier step that has not been undone.
  EXPECT_EQ(command_a->file_filter().mode(), ItemFilter::FilterMode::Wildcard);
  EXPECT_EQ(filter->pattern_edit()->text(), "");
}

// The toolbar's Undo takes no focus, so typing may still be in the pattern
// field: it becomes its own step first, and that step is the one undone.
TEST_F(Requests, UndoAndRedoWithTypingNotYetPushedTakeTheTypingAsTheLatestStep) {
  PelorinController *pelorin = window().pelorin_controller();
  const std::shared_ptr<PelorinCommand> command = pelorin->current_command();
  PLFileFilterWidget *filter = pelorin->main_widget()->files_section()->file_filter();
  filter->type_combo()->setCurrentIndex(2); // Wildcard: a step of its own
  QUndoStack *stack = window().undo_stack();
  const int steps = stack->count();
  QAction *undo = nullptr, *redo = nullptr;
  // Looks the actions up by their visible text, so renaming either one makes the assertions below
  // fail before a null pointer is used.
  for (QAction *action : window().findChildren<QAction *>()) {
    if (action->text() == "Undo") undo = action;
    if (action->text() == "Redo") redo = action;
  }
  ASSERT_NE(undo, nullptr);
  ASSERT_NE(redo, nullptr);

  QTest::keyClicks(filter->pattern_edit(), "*.txt");
  undo->trigger();
  // count includes undone steps while index is the number applied. The typing raises the count to
  // steps + 1, and undoing it brings the index back to steps.
  EXPECT_EQ(stack->count(), steps + 1);
  EXPECT_EQ(stack->index(), steps);
  EXPECT_EQ(stack->text(steps), "Change Filter Pattern");
  EXPECT_EQ(command->file_filter().pattern(), u"");
  EXPECT_EQ(command->file_filter().mode(), ItemFilter::FilterMode::Wildcard);
  EXPECT_EQ(filter->pattern_edit()->text(), "");

  redo->trigger();
  EXPECT_EQ(stack->index(), steps + 1);
  EXPECT_EQ(command->file_filter().pattern(), u"*.txt");

  // Typing again, then Redo with nothing to redo: the typing is kept as a step.
  QTest::keyClicks(filter->pattern_edit(), "x");
  // trigger does nothing on a disabled action, so Redo is enabled by force to make sure its
  // handler runs with an empty redo side.
  redo->setEnabled(true);
  redo->trigger();
  EXPECT_EQ(stack->count(), steps + 2);
  EXPECT_EQ(command->file_filter().pattern(), u"*.txtx");
  // Only the x goes away: the second round of typing was not merged into the step that holds
  // *.txt.
  undo->trigger();
  EXPECT_EQ(command->file_filter().pattern(), u"*.txt");
  EXPECT_EQ(filter->pattern_edit()->text(), "*.txt");
}

// The tab switch does not depend on the index being valid. Row 9 does not exist, so row 0 stays
// current and no undo step is added.
TEST_F(Requests, AnIndexPastTheEndSwitchesTabsButSelectsNothing) {
  window().main_app_ui()->set_active_tab(1);
  const int steps = window().undo_stack()->count();
  deliver(9, {path_of(a)});
  EXPECT_EQ(window().active_tab(), 0);
  EXPECT_EQ(window().menu_controller()->current_index(), 0);
  EXPECT_EQ(window().undo_stack()->count(), steps);
}

// Neither a relative path nor a missing file stops the rest of the request. The example item is
// the first path that became an item, here the third one given.
TEST_F(Requests, PathsThatCannotBeAddedAreSkipped) {
  deliver(-1, {"relative\\path", path_of(folder.path() / "missing.txt"), path_of(b)});
  EXPECT_EQ(selected_paths(), QStringList({path_of(b)}));
  EXPECT_EQ(to_qstring(window().exemplar_item_provider()->item()->item()->full_path()), path_of(b));
}

// A path that holds a NUL is not taken for the path before the NUL.
TEST_F(Requests, APathHoldingNulIsNotTakenForThePathBeforeIt) {
  // The part before the NUL names an existing file, so cutting the text there would add b to the
  // result.
  deliver(-1, {path_of(b) + QChar(u'\0') + "more", path_of(a)});
  EXPECT_EQ(selected_paths(), QStringList({path_of(a)}));
}

// The example describes the items of the newest request: a request none of
// whose paths became an item leaves none, not the previous request's.
TEST_F(Requests, ARequestWhoseItemsAllFailClearsTheExampleItem) {
  // Puts an example item in place first, so that the null check further down shows it was cleared.
  deliver(-1, {path_of(a)});
  ASSERT_NE(window().exemplar_item_provider()->item(), nullptr);
  deliver(-1, {"nowhere"});
  EXPECT_TRUE(window().selected_items()->selected().empty());
  EXPECT_EQ(window().exemplar_item_provider()->item(), nullptr);
  EXPECT_FALSE(window().pelorin_controller()->main_widget()->is_preview_page_shown());
}

// A run of the preview reads the items set it was started with; a request
// gives the window a new set instead of clearing and refilling that one.
TEST_F(Requests, ARequestLeavesTheItemsSetOfARunningPreviewAlone) {
  deliver(-1, {path_of(a), path_of(b)});
  // Plays the part of a running preview by keeping a share in the old set. It must still hold both
  // of its items after the next request.
  const std::shared_ptr<NVItemsSet> first = window().selected_items();
  deliver(-1, {path_of(c)});
  EXPECT_NE(window().selected_items(), first);
  // Must be an assertion that stops the test, because the next line reads element 0.
  ASSERT_EQ(first->selected().size(), 2u);
  EXPECT_EQ(to_qstring(first->selected()[0]->full_path()), path_of(a));

  wait_for_preview();
  EXPECT_EQ(window().pelorin_controller()->preview()->text(), "c.txt");
}

// The slot is called twice with no event loop in between. The older request has 2000 paths against
// one, so its work may well finish last and must still not replace the newer result. The index
// shows the same: 1 comes from the newer call, while the older one asked for no command.
TEST_F(Requests, OfTwoRequestsInQuickSuccessionTheNewerWins) {
  QSignalSpy replaced(&window(), &NorvalesApp::selection_replaced);
  QStringList many;
  for (int i = 0; i < 2000; ++i)
    many << path_of(a);
  window().on_context_menu_selected(-1, many);
  window().on_context_menu_selected(1, {path_of(c)});
  ASSERT_TRUE(replaced.wait(20000));
  // Leaves time for the older request's result to arrive, so a count of 1 means it was dropped and
  // not merely late.
  QTest::qWait(100);
  EXPECT_EQ(replaced.count(), 1);
  EXPECT_EQ(selected_paths(), QStringList({path_of(c)}));
  EXPECT_EQ(window().menu_controller()->current_index(), 1);
}

// A worker that cannot be started (the system is out of threads) costs that
// request alone: nothing leaves the slot, and the next request works.
TEST_F(Requests, AWorkerThatCannotStartCostsOnlyThatRequest) {
  deliver(-1, {path_of(a)});
  // Throws what std::thread throws when the system cannot create a thread.
  request_items::set_worker_starter([](std::function<void()>) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  });
  EXPECT_NO_THROW(window().on_context_menu_selected(1, {path_of(b)}));
  // The starter is not tied to this window, so it must be put back before the next request. An
  // empty function brings back the normal one, as the deliver below shows.
  request_items::set_worker_starter({});
  // Lets anything already queued run before checking that neither the items nor the current row
  // changed.
  QCoreApplication::processEvents();
  EXPECT_EQ(selected_paths(), QStringList({path_of(a)}));
  EXPECT_EQ(window().menu_controller()->current_index(), 0);
  deliver(2, {path_of(c)});
  EXPECT_EQ(selected_paths(), QStringList({path_of(c)}));
  EXPECT_EQ(window().menu_controller()->current_index(), 2);
}

TEST_F(Requests, ItemsChangeWhichRowsAreOffered) {
  deliver(-1, {path_of(a)});
  // Attached after the first request, so only changes caused by the second are counted. How many
  // signals the model sends is left open; at least one is needed for views to refresh their rows.
  QSignalSpy changed(window().menu_controller()->model(), &QAbstractItemModel::dataChanged);
  deliver(-1, {path_of(b)});
  EXPECT_GE(changed.count(), 1);
}

} // namespace
