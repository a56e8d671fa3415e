// The live preview (newest request only, pause, failures), the last-run
// command file and the dialogs of the copy on OK.

#include "commands/clipboard_checksum.h"
#include "commands/pelorin_command.h"
#include "configure/app/main_app_ui.h"
#include "configure/app/modal.h"
#include "configure/app/qt_text.h"
#include "configure/editor/checksum_compare_dlg.h"
#include "configure/editor/clipboard_copy.h"
#include "configure/editor/clipboard_preview_container_widget.h"
#include "configure/editor/pelorin_controller.h"
#include "configure/editor/pelorin_main_widget.h"
#include "configure/editor/preview_generator.h"
#include "configure/editor/wait_for_text_dlg.h"
#include "configure/gallery/gallery_widget.h"
#include "configure/lists/commands_list_controller.h"
#include "configure/tests/mouse_events.h"
#include "configure/tests/qt_test_env.h"
#include "configure/tests/window_fixture.h"
#include "core/clipboard.h"
#include "core/items_set.h"
#include "core/platform/clipboard.h"
#include "core/tests/test_support.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <boost/json.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <stdexcept>
#include <thread>
#include <utility>

namespace {

using namespace window_test;

std::shared_ptr<PelorinCommand> command_with_start(const std::string &start) {
  return std::make_shared<PelorinCommand>(
      boost::json::parse(text_command("P", R"(,"startText":")" + start + R"(")")).as_object());
}

class Preview : public ::testing::Test {
protected:
  void SetUp() override {
    items = std::make_shared<NVItemsSet>();
    for (int i = 0; i < 50; ++i)
      items->add(test_support::windows_path(
          folder.write_file(u"f" + to_u16string(QString::number(i)) + u".txt", "x")));
  }

  bool wait_until_done(PreviewGenerator &preview) {
    return QTest::qWaitFor([&] { return !preview.is_generating(); }, 20000);
  }

  test_support::TempFolder folder;
  std::shared_ptr<NVItemsSet> items;
};

TEST_F(Preview, OfThreeQuickChangesOnlyTheThirdsTextIsShown) {
  PreviewGenerator preview(items, nullptr);
  QSignalSpy ready(&preview, &PreviewGenerator::text_ready);
  QSignalSpy updating(&preview, &PreviewGenerator::text_updating);
  preview.set_command(command_with_start("one:"));
  preview.set_command(command_with_start("two:"));
  preview.set_command(command_with_start("three:"));
  EXPECT_EQ(updating.count(), 3);
  EXPECT_EQ(preview.request_count(), 3u);
  ASSERT_TRUE(wait_until_done(preview));
  // Late texts of the older requests would arrive by now too.
  QTest::qWait(50);
  ASSERT_EQ(ready.count(), 1);
  EXPECT_TRUE(ready.front().front().toString().startsWith("three:f0.txt"));
  EXPECT_EQ(preview.text(), ready.front().front().toString());
}

TEST_F(Preview, AnEmptyCommandEmptiesThePreviewAtOnce) {
  PreviewGenerator preview(items, nullptr);
  preview.set_command(command_with_start("a"));
  QSignalSpy ready(&preview, &PreviewGenerator::text_ready);
  preview.set_command(nullptr);
  ASSERT_EQ(ready.count(), 1);
  EXPECT_TRUE(ready.front().front().toString().isEmpty());
  EXPECT_FALSE(preview.is_generating());
  QTest::qWait(50);
  EXPECT_EQ(ready.count(), 1);
}

TEST_F(Preview, APausedRunStillDeliversItsTextAndANewCommandClearsThePause) {
  PreviewGenerator preview(items, nullptr);
  preview.set_command(command_with_start("p:"));
  preview.pause();
  EXPECT_TRUE(preview.is_paused());
  ASSERT_TRUE(wait_until_done(preview));
  EXPECT_TRUE(preview.text().startsWith("p:"));
  preview.set_command(command_with_start("q:"));
  EXPECT_FALSE(preview.is_paused());
  ASSERT_TRUE(wait_until_done(preview));
}

// The runner works on a copy made when the request was made: an edit of the
// command after that changes neither the running text nor the command's own
// parts under the runner.
TEST_F(Preview, EditingTheCommandDuringARunLeavesThatRunsTextAlone) {
  PreviewGenerator preview(items, nullptr);
  auto command = command_with_start("before:");
  preview.set_command(command);
  command->set_start_text(u"after:");
  command->file_parts()->clear();
  ASSERT_TRUE(wait_until_done(preview));
  EXPECT_TRUE(preview.text().startsWith("before:f0.txt"));
}

TEST(PreviewArea, ShowsTheTextTheUpdatingPageOrTheNoItemsPage) {
  ClipboardPreviewContainerWidget area(nullptr);
  area.set_preview_text("abc");
  EXPECT_EQ(area.text(), "abc");
  EXPECT_FALSE(area.is_updating_shown());
  area.show_updating();
  EXPECT_TRUE(area.is_updating_shown());
  area.set_preview_text("d");
  EXPECT_FALSE(area.is_updating_shown());
  area.show_preview_page(false);
  EXPECT_EQ(area.currentWidget(), area.no_paths());
  EXPECT_EQ(area.no_paths()->label()->text().count("<li"), 4);
  area.show_preview_page(true);
  EXPECT_TRUE(area.is_preview_page_shown());
}

// --- Filling the preview in pieces ----------------------------------------------

// What an edit holds: its text and the lines it counts for its scroll bar.
std::pair<QString, int> contents(const QPlainTextEdit &edit) {
  return {edit.toPlainText(), edit.document()->lineCount()};
}

// What a plain setPlainText shows for the text: the fill must show the same.
std::pair<QString, int> as_set_plain_text(const QString &text) {
  QPlainTextEdit reference;
  reference.setPlainText(text);
  return contents(reference);
}

QString numbered_lines(const QString &prefix, int count) {
  QString text;
  for (int i = 0; i < count; ++i)
    text += prefix + QString::number(i) + QStringLiteral("\r\n");
  return text;
}

TEST(PreviewFill, ALongTextArrivesWholeAndInOrder) {
  constexpr qsizetype piece = ClipboardPreviewWidget::fill_piece_length;
  const struct {
    const char *name;
    QString text;
  } cases[] = {
      {"many CR LF lines", numbered_lines(QStringLiteral("Z:\\files\\file"), 60000)},
      {"one line longer than several pieces", QString(3 * piece + 17, u'x')},
      // The first piece would end between CR and LF, making two lines of one.
      {"CR LF across a piece's end", QString(piece - 1, u'a') + QStringLiteral("\r\nb")},
      // A lone CR and a paragraph separator end a line as LF does.
      {"other line ends", QStringLiteral("name\rnext\u2029third\nfourth\r\n").repeated(2000)},
  };
  for (const auto &row : cases) {
    ClipboardPreviewWidget preview(nullptr);
    QSignalSpy shown(&preview, &ClipboardPreviewWidget::text_shown);
    preview.set_text(row.text);
    ASSERT_TRUE(shown.count() == 1 || shown.wait(20000)) << row.name;
    EXPECT_FALSE(preview.is_filling()) << row.name;
    EXPECT_EQ(contents(*preview.text_edit()), as_set_plain_text(row.text)) << row.name;
    // The scroll bars reach the whole text, as after one setPlainText.
    QPlainTextEdit reference;
    reference.setPlainText(row.text);
    EXPECT_EQ(preview.text_edit()->verticalScrollBar()->maximum(),
              reference.verticalScrollBar()->maximum())
        << row.name;
  }
}

// A text of many pieces whose lines the user scrolls through, selects and
// copies: the preview behaves as an edit given the same text at once does,
// also after its width changed.
TEST(PreviewFill, ALongTextScrollsSelectsAndCopiesAsAPlainEditDoes) {
  QString text;
  for (int i = 0; i < 3000; ++i) {
    // Now and then a lone CR or a paragraph separator ends the line.
    const QString end = i % 11 == 0  ? QStringLiteral("\u2029")
                        : i % 7 == 0 ? QStringLiteral("\r")
                                     : QStringLiteral("\r\n");
    text += QStringLiteral("Z:\\files\\%1\\file %2.txt").arg(QString(i % 37, u'd')).arg(i) + end;
  }
  ClipboardPreviewWidget preview(nullptr);
  QPlainTextEdit &edit = *preview.text_edit();
  QPlainTextEdit reference;
  reference.setFont(edit.font());
  reference.setLineWrapMode(QPlainTextEdit::NoWrap);
  reference.setReadOnly(true);
  reference.setTextInteractionFlags(edit.textInteractionFlags());
  reference.setPlainText(text);
  preview.resize(400, 300);
  preview.show();
  QSignalSpy shown(&preview, &ClipboardPreviewWidget::text_shown);
  preview.set_text(text);
  ASSERT_TRUE(shown.count() == 1 || shown.wait(20000));
  // What the user sees and gets at the top of the view, with the scroll bar
  // at a value, and from a triple click on the line below it.
  const auto look = [](QPlainTextEdit &edit, int value) {
    edit.verticalScrollBar()->setValue(value);
    QTextCursor top = edit.cursorForPosition(QPoint(4, 4));
    top.movePosition(QTextCursor::StartOfLine);
    top.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
    const QPoint below(20, edit.cursorRect(top).center().y() + edit.fontMetrics().lineSpacing());
    QWidget &viewport = *edit.viewport();
    for (QEvent::Type type :
         {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
          QEvent::MouseButtonRelease, QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
      mouse_events::send(viewport, type, below);
    return std::pair(top.selection().toPlainText(), edit.textCursor().selection().toPlainText());
  };
  for (const QSize size : {QSize(400, 300), QSize(650, 300), QSize(300, 200)}) {
    SCOPED_TRACE(size.width());
    preview.resize(size);
    QCoreApplication::processEvents();
    reference.resize(edit.size());
    reference.show();
    QCoreApplication::processEvents();
    const int maximum = reference.verticalScrollBar()->maximum();
    ASSERT_EQ(edit.verticalScrollBar()->maximum(), maximum);
    for (int value : {0, 1234, 2500, maximum}) {
      SCOPED_TRACE(value);
      const auto seen = look(edit, value);
      EXPECT_EQ(seen, look(reference, value));
      EXPECT_TRUE(seen.second.endsWith(u'\n')) << seen.second.toStdString();
    }
  }
  // The whole text copied, line ends as the plain edit copies them.
  reference.selectAll();
  reference.copy();
  const QString copied = QApplication::clipboard()->text();
  QApplication::clipboard()->clear();
  edit.selectAll();
  edit.copy();
  EXPECT_EQ(QApplication::clipboard()->text(), copied);
}

// The text of a start text of `count` numbered lines, as the stored command's
// JSON writes it.
std::string numbered_start_text(const std::string &prefix, int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += prefix + std::to_string(i) + "\\r\\n";
  return text;
}

// A newer request while an older text is still going into the preview:
// nothing of the older text goes in once the newer request is made, and the
// newer text goes in piece by piece until the preview holds all of it.
TEST_F(Preview, ASupersededTextsPiecesNeverReachThePreviewAndTheNewerArrivesWhole) {
  PreviewGenerator preview(items, nullptr);
  ClipboardPreviewContainerWidget area(nullptr);
  // Wired as the editor page wires them.
  QObject::connect(&preview, &PreviewGenerator::text_updating, &area,
                   &ClipboardPreviewContainerWidget::show_updating);
  QObject::connect(&preview, &PreviewGenerator::text_ready, &area,
                   &ClipboardPreviewContainerWidget::set_preview_text);
  QTextDocument *document = area.preview()->text_edit()->document();
  // What the edit holds after each change.
  QStringList states;
  QObject::connect(document, &QTextDocument::contentsChanged,
                   [&] { states << document->toPlainText(); });
  QSignalSpy shown(area.preview(), &ClipboardPreviewWidget::text_shown);

  preview.set_command(command_with_start(numbered_start_text("old line ", 60000)));
  ASSERT_TRUE(wait_until_done(preview));
  ASSERT_TRUE(area.is_filling());
  const qsizetype superseded_at = states.size();
  ASSERT_GT(superseded_at, 1) << "some of the older text went in first";
  preview.set_command(command_with_start(numbered_start_text("new line ", 60000)));
  ASSERT_TRUE(wait_until_done(preview));
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown.count() > 0; }, 20000));
  QTest::qWait(20); // whatever an older fill had left would come in now

  EXPECT_EQ(shown.count(), 1);
  const QString whole = as_set_plain_text(preview.text()).first;
  ASSERT_TRUE(whole.startsWith(QStringLiteral("new line 0\n")));
  int pieces = 0;
  for (qsizetype i = superseded_at; i < states.size(); ++i) {
    EXPECT_TRUE(whole.startsWith(states[i]))
        << "change " << i << ": " << states[i].left(40).toStdString();
    if (!states[i].isEmpty()) ++pieces;
  }
  EXPECT_GT(pieces, 1) << "the newer text went in in pieces";
  EXPECT_EQ(states.back(), whole);
  EXPECT_EQ(area.text(), whole);
}

TEST(PreviewFill, AShortTextIsShownAtOnce) {
  ClipboardPreviewWidget preview(nullptr);
  QSignalSpy shown(&preview, &ClipboardPreviewWidget::text_shown);
  preview.set_text(QStringLiteral("a\r\nb"));
  EXPECT_EQ(shown.count(), 1);
  EXPECT_FALSE(preview.is_filling());
  EXPECT_EQ(preview.text_edit()->toPlainText(), QStringLiteral("a\nb"));
}

TEST(PreviewFill, ANewerTextDuringAFillReplacesItWithNoMix) {
  ClipboardPreviewWidget preview(nullptr);
  QSignalSpy shown(&preview, &ClipboardPreviewWidget::text_shown);
  preview.set_text(numbered_lines(QStringLiteral("old"), 400000));
  ASSERT_TRUE(preview.is_filling());
  // Let another turn of pieces of the old text in first.
  QCoreApplication::processEvents();
  ASSERT_TRUE(preview.is_filling());
  const QString newer = numbered_lines(QStringLiteral("new"), 50000);
  preview.set_text(newer);
  ASSERT_TRUE(shown.count() == 1 || shown.wait(20000));
  // Whatever the old fill had left would come in now.
  QTest::qWait(20);
  EXPECT_EQ(shown.count(), 1);
  EXPECT_FALSE(preview.text_edit()->toPlainText().contains(QStringLiteral("old")));
  EXPECT_EQ(contents(*preview.text_edit()), as_set_plain_text(newer));
}

TEST(PreviewFill, TheUpdatingPageEndsAnOutdatedFill) {
  ClipboardPreviewWidget preview(nullptr);
  preview.set_text(numbered_lines(QStringLiteral("old"), 400000));
  ASSERT_TRUE(preview.is_filling());
  preview.show_updating();
  EXPECT_FALSE(preview.is_filling());
  EXPECT_TRUE(preview.is_updating_shown());
}

// --- LastCmd.json ------------------------------------------------------------

class LastCommand : public WindowTest {};

TEST_F(LastCommand, BadFilesGiveNoCommand) {
  const std::pair<const char *, std::string> cases[] = {
      {"empty", ""},
      {"invalid JSON", "{\"commandType\":"},
      {"an array", "[" + text_command("A") + "]"},
      {"a built-in entry", builtin_command("PasteFilename", "Paste Filename")},
      {"an unknown type", R"({"commandType":"Frobnicate","name":"x","separator":""})"},
      {"a text command without its separator", R"({"commandType":"Pelorin","name":"x"})"},
  };
  for (const auto &[what, text] : cases) {
    write_last_command(text);
    EXPECT_EQ(PelorinController::load_last_command(), nullptr) << what;
  }
}

// The file holds one command: a large one is no file of ours, ignored like a
// broken one, however good the command at its start.
TEST_F(LastCommand, AFileAboveTheBoundGivesNoCommand) {
  const std::string command = text_command("A");
  write_last_command(command + std::string(1024 * 1024 - command.size(), ' '));
  EXPECT_NE(PelorinController::load_last_command(), nullptr) << "at the bound";
  write_last_command(command + std::string(1024 * 1024 + 1 - command.size(), ' '));
  EXPECT_EQ(PelorinController::load_last_command(), nullptr);
}

TEST_F(LastCommand, AFolderInItsPlaceGivesNoCommand) {
  const auto path = qt_test_env::user_commands_file().parent_path() / "LastCmd.json";
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  EXPECT_EQ(PelorinController::load_last_command(), nullptr);
  std::filesystem::remove_all(path);
}

TEST_F(LastCommand, ASavedCommandReadsBackEqualAndNoTemporaryFileStays) {
  write_user_commands(
      {text_command("A", R"(,"startText":"<")"), builtin_command("Configure", "More Commands...")});
  NorvalesApp &app = open_window();
  app.pelorin_controller()->save_last_command();
  const auto loaded = PelorinController::load_last_command();
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(loaded->equals(*app.menu_controller()->commands().at(0)));
  const auto folder = qt_test_env::user_commands_file().parent_path();
  for (const auto &entry : std::filesystem::directory_iterator(folder))
    EXPECT_TRUE(entry.path().filename() == "LastCmd.json" ||
                entry.path().filename() == "PLCmds.json")
        << entry.path();
}

// --- The dialogs of OK --------------------------------------------------------

TEST(CopyDialogs, TheWaitDialogSaysWhatItWaitsFor) {
  WaitForTextDlg dialog(nullptr);
  EXPECT_TRUE(dialog.isModal());
  QStringList texts;
  for (QLabel *label : dialog.findChildren<QLabel *>())
    texts << label->text();
  EXPECT_EQ(texts, QStringList({"Please wait while the text is generated.",
                                "This dialog will automatically close once the text has been "
                                "generated."}));
}

TEST(CopyDialogs, DigestsThatDifferOnlyInCaseMatchAndTheDialogFitsSixtyFourDigits) {
  ClipboardChecksumMatch match{u"ABCDEF", u"abcdef", u"SHA-256", true};
  ChecksumCompareDlg dialog(match, nullptr);
  EXPECT_EQ(dialog.windowTitle(), "Pelorin: Checksum comparison");
  EXPECT_EQ(dialog.badge()->text(), "MATCH");
  EXPECT_TRUE(dialog.clipboard_label()->wordWrap());
  const QFontMetrics fixed(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  EXPECT_EQ(dialog.minimumWidth(), fixed.horizontalAdvance(QString(64, '0')) + 160);
  // The white digest box brings its own dark text for dark mode.
  EXPECT_TRUE(dialog.computed_label()->styleSheet().contains("color: black"));

  ClipboardChecksumMatch differ{u"00", u"11", u"MD5", false};
  EXPECT_EQ(ChecksumCompareDlg(differ, nullptr).badge()->text(), "NO MATCH");
}

// The spaces that let a digest wrap never leave the label with its digits:
// a double click selects the whole digest, Ctrl+C and the menu's Copy copy
// the digits alone, and a press inside a selection starts a new one rather
// than dragging the selected text away.
TEST(CopyDialogs, ASelectedDigestLeavesAsItsDigitsAlone) {
  const QString digest = "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
                         "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f";
  const ClipboardChecksumMatch match{to_u16string(digest.toUpper()), to_u16string(digest),
                                     u"SHA-512", true};
  ChecksumCompareDlg dialog(match, nullptr);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QLabel *label = dialog.computed_label();
  EXPECT_EQ(label->font().family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
  const QPoint inside(20, label->height() / 2);
  QClipboard *clipboard = QGuiApplication::clipboard();

  QTest::mouseDClick(label, Qt::LeftButton, {}, inside);
  ASSERT_TRUE(label->hasSelectedText());
  clipboard->clear();
  label->setFocus();
  QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(clipboard->text().toStdString(), digest.toStdString());

  const auto run_menu = [&](const QString &entry) {
    QStringList offered;
    modal::set_menu_runner([&](QMenu &menu, const QPoint &) -> QAction * {
      QAction *chosen = nullptr;
      for (QAction *action : menu.actions()) {
        if (action->isSeparator()) continue;
        offered << action->text();
        if (action->text() == entry) chosen = action;
      }
      return chosen;
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, inside, label->mapToGlobal(inside));
    QCoreApplication::sendEvent(label, &event);
    modal::set_menu_runner({});
    return offered;
  };
  // The first eight digits (and the seven spaces between them).
  label->setSelection(0, 15);
  clipboard->clear();
  EXPECT_EQ(run_menu(QStringLiteral("&Copy")), QStringList({"&Copy", "Select All"}));
  EXPECT_EQ(clipboard->text().toStdString(), digest.left(8).toStdString());
  run_menu(QStringLiteral("Select All"));
  clipboard->clear();
  run_menu(QStringLiteral("&Copy"));
  EXPECT_EQ(clipboard->text().toStdString(), digest.toStdString());

  QTest::mousePress(label, Qt::LeftButton, {}, inside);
  EXPECT_FALSE(label->hasSelectedText());
  QTest::mouseRelease(label, Qt::LeftButton, {}, inside);
}

class CopyWaits : public WindowTest {
protected:
  test_support::TempFolder folder;
};

// The text OK copies is the preview's whole text, not the part the preview
// shows so far.
TEST_F(CopyWaits, OkDuringTheFillCopiesTheWholeText) {
  QString start;
  for (int i = 0; i < 40000; ++i)
    start += QStringLiteral("line %1\\r\\n").arg(i);
  write_user_commands({text_command("A", R"(,"startText":")" + start.toStdString() + R"(")"),
                       builtin_command("Configure", "More Commands...")});
  NorvalesApp &app = open_window();
  // Each piece of the fill takes a while, so that the fill is still going
  // when OK is pressed however fast the machine.
  QObject::connect(
      app.pelorin_controller()->main_widget()->preview_area()->preview()->text_edit()->document(),
      &QTextDocument::contentsChanged,
      [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); });
  // Two items, so the start text is used.
  deliver(-1, {to_qstring(test_support::windows_path(folder.write_file(u"w.txt", "x"))),
               to_qstring(test_support::windows_path(folder.write_file(u"v.txt", "x")))});
  wait_for_preview();
  PelorinController *pelorin = app.pelorin_controller();
  ASSERT_TRUE(pelorin->main_widget()->preview_area()->is_filling());
  const QString whole = pelorin->preview()->text();
  ASSERT_TRUE(whole.contains(QStringLiteral("line 39999\r\n"))) << whole.right(40).toStdString();
  ASSERT_TRUE(whole.contains(QStringLiteral("w.txt"))) << whole.right(40).toStdString();
  app.on_ok();
  EXPECT_EQ(app.result(), QDialog::Accepted);
  Clipboard clipboard;
  ASSERT_TRUE(clipboard.open());
  EXPECT_EQ(clipboard.get_text(), to_u16string(whole));
}

TEST_F(CopyWaits, CancellingTheWaitKeepsTheWindowAndTheTextStillArrives) {
  write_user_commands({text_command("A"), builtin_command("Configure", "More Commands...")});
  NorvalesApp &app = open_window();
  deliver(-1, {to_qstring(test_support::windows_path(folder.write_file(u"w.txt", "x")))});
  PelorinController *pelorin = app.pelorin_controller();
  ASSERT_TRUE(pelorin->preview()->is_generating());
  EXPECT_FALSE(pelorin->copy_to_clipboard());
  ASSERT_NE(pelorin->wait_dialog(), nullptr);
  pelorin->wait_dialog()->reject();
  EXPECT_EQ(pelorin->wait_dialog(), nullptr);
  wait_for_preview();
  QTest::qWait(20);
  EXPECT_EQ(app.result(), 0);
  EXPECT_EQ(pelorin->main_widget()->preview_text(), "w.txt");
  EXPECT_EQ(PelorinController::load_last_command(), nullptr);
}

// Holds the preview's next worker until released, so that a run is still
// going at a chosen moment however fast the machine. Released at the latest
// when it goes, since the window joins its workers.
class HeldRuns {
public:
  explicit HeldRuns(PreviewGenerator &preview) {
    preview.set_thread_starter([released = released_](std::function<void()> loop) {
      return std::thread([released, loop = std::move(loop)] {
        released.wait();
        loop();
      });
    });
  }
  ~HeldRuns() { release(); }
  HeldRuns(const HeldRuns &) = delete;
  HeldRuns &operator=(const HeldRuns &) = delete;
  void release() {
    if (!std::exchange(done_, true)) promise_.set_value();
  }

private:
  std::promise<void> promise_;
  std::shared_future<void> released_ = promise_.get_future().share();
  bool done_ = false;
};

// A request from File Explorer during OK's wait for the text waits in turn:
// OK copies the command and the items it was pressed for, and the request
// is taken once the copy is done or the wait cancelled.
struct WaitRequestCase {
  const char *title;
  bool gallery;
  bool cancel;
};

class RequestDuringTheWait : public CopyWaits,
                             public ::testing::WithParamInterface<WaitRequestCase> {};

TEST_P(RequestDuringTheWait, OkCopiesWhatItWasPressedForAndTheRequestFollows) {
  const WaitRequestCase &c = GetParam();
  write_user_commands({text_command("A", R"(,"startText":"A:")"),
                       text_command("B", R"(,"startText":"B:")"),
                       builtin_command("Configure", "More Commands...")});
  NorvalesApp &app = open_window();
  const QString big = to_qstring(test_support::windows_path(folder.write_file(u"big.txt", "x")));
  const QString other =
      to_qstring(test_support::windows_path(folder.write_file(u"other.txt", "y")));
  deliver(1, {big});
  ASSERT_EQ(app.menu_controller()->current_index(), 1);
  PelorinController *pelorin = app.pelorin_controller();
  GalleryWidget *gallery = app.main_app_ui()->gallery();
  if (c.gallery) {
    app.gallery_btn_pressed();
    ASSERT_TRUE(gallery->has_command_selected());
  }
  PreviewGenerator *preview = c.gallery ? gallery->preview() : pelorin->preview();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !preview->is_generating() && !preview->is_runner_busy(); }, 20000));
  const QString expected = preview->text();
  ASSERT_FALSE(expected.isEmpty());
  if (!c.gallery) {
    ASSERT_EQ(expected, "B:big.txt");
  }

  HeldRuns held(*preview);
  if (c.gallery)
    gallery->regenerate_preview();
  else
    pelorin->refresh();
  ASSERT_TRUE(preview->is_generating());
  {
    Clipboard clipboard;
    ASSERT_TRUE(clipboard.open());
    ASSERT_TRUE(clipboard.set_text(u"before"));
  }
  app.on_ok();
  const auto wait_dialog = [&] {
    return c.gallery ? gallery->wait_dialog() : pelorin->wait_dialog();
  };
  ASSERT_NE(wait_dialog(), nullptr);

  QSignalSpy replaced(&app, &NorvalesApp::selection_replaced);
  const auto items_before = app.selected_items();
  app.on_context_menu_selected(0, {other});
  // Ample time for the request's worker; held, the request changes nothing.
  EXPECT_FALSE(QTest::qWaitFor([&] { return app.selected_items() != items_before; }, 1000));
  EXPECT_EQ(replaced.count(), 0);
  EXPECT_EQ(app.menu_controller()->current_index(), 1);
  EXPECT_EQ(app.main_app_ui()->is_gallery_shown(), c.gallery);
  EXPECT_NE(wait_dialog(), nullptr);

  if (c.cancel) {
    wait_dialog()->reject();
  } else {
    held.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.result() == QDialog::Accepted; }, 20000));
  }
  EXPECT_EQ(wait_dialog(), nullptr);
  {
    Clipboard clipboard;
    ASSERT_TRUE(clipboard.open());
    EXPECT_EQ(clipboard.get_text(), c.cancel ? u"before" : to_u16string(expected));
  }
  const auto last = PelorinController::load_last_command();
  if (c.cancel || c.gallery) {
    EXPECT_EQ(last, nullptr);
  } else {
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->name(), u"B");
  }

  // The request is taken now: its row and its items.
  ASSERT_TRUE(replaced.count() > 0 || replaced.wait(20000));
  EXPECT_EQ(app.menu_controller()->current_index(), 0);
  ASSERT_EQ(app.selected_items()->selected().size(), 1u);
  EXPECT_EQ(to_qstring(app.selected_items()->selected().front()->full_path()), other);
  held.release();
}

INSTANTIATE_TEST_SUITE_P(Pages, RequestDuringTheWait,
                         ::testing::Values(WaitRequestCase{"EditorTextArrives", false, false},
                                           WaitRequestCase{"EditorWaitCancelled", false, true},
                                           WaitRequestCase{"GalleryTextArrives", true, false},
                                           WaitRequestCase{"GalleryWaitCancelled", true, true}),
                         [](const ::testing::TestParamInfo<WaitRequestCase> &info) {
                           return info.param.title;
                         });

// The copy of a checksum goes on past the wait, through the comparison with
// the clipboard, to the clipboard and the last-run command. A request from
// File Explorer at any point of it waits until the copy is done (or the
// comparison cancelled) and is then taken, the newer of two.
struct ComparisonRequestCase {
  const char *title;
  bool waits; // OK comes while the text is still being made
  bool during_wait;
  bool while_comparing;
  bool accept;
};

class RequestDuringTheComparison : public CopyWaits,
                                   public ::testing::WithParamInterface<ComparisonRequestCase> {};

TEST_P(RequestDuringTheComparison, TheCopyKeepsItsCommandAndTheRequestFollows) {
  const ComparisonRequestCase &c = GetParam();
  const std::string sum_command =
      R"({"commandType":"Pelorin","name":"Sum","separator":"\r\n",)"
      R"("fileParts":[{"checksum-type":"sha512","item-type":"checksum"}]})";
  // What sha512sum says of "abc".
  const QString digest = "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
                         "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f";
  write_user_commands({text_command("Names"), text_command("Paths"), text_command("C"),
                       text_command("D"), sum_command,
                       builtin_command("Configure", "More Commands...")});
  NorvalesApp &app = open_window();
  const auto item = [&](const std::u16string &name, const std::string &content) {
    return to_qstring(test_support::windows_path(folder.write_file(name, content)));
  };
  const QString first = item(u"first.txt", "1"), second = item(u"second.txt", "2");
  deliver(4, {item(u"abc.txt", "abc")});
  ASSERT_EQ(app.menu_controller()->current_index(), 4);
  PelorinController *pelorin = app.pelorin_controller();
  PreviewGenerator *preview = pelorin->preview();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !preview->is_generating() && !preview->is_runner_busy(); }, 20000));
  ASSERT_EQ(preview->text(), digest);

  // The run is held, so that OK waits for the text.
  HeldRuns held(*preview);
  if (c.waits) {
    pelorin->refresh();
    ASSERT_TRUE(preview->is_generating());
  }
  const std::u16string on_clipboard = to_u16string(digest.toUpper());
  {
    Clipboard clipboard;
    ASSERT_TRUE(clipboard.open());
    ASSERT_TRUE(clipboard.set_text(on_clipboard));
  }

  QSignalSpy replaced(&app, &NorvalesApp::selection_replaced);
  const auto items_before = app.selected_items();
  // Ample time for the request's worker; held, the request changes nothing.
  const auto request_is_held = [&] {
    EXPECT_FALSE(QTest::qWaitFor([&] { return app.selected_items() != items_before; }, 500));
    EXPECT_EQ(replaced.count(), 0);
    EXPECT_EQ(app.menu_controller()->current_index(), 4);
  };
  bool compared = false;
  answer_next_dialog([&](QDialog &dialog) {
    auto *compare = dynamic_cast<ChecksumCompareDlg *>(&dialog);
    if (compare == nullptr) {
      ADD_FAILURE() << "expected the comparison, got " << dialog.metaObject()->className();
      return int(QDialog::Rejected);
    }
    compared = true;
    EXPECT_EQ(compare->badge()->text(), "MATCH");
    if (c.while_comparing) {
      app.on_context_menu_selected(1, {second});
      request_is_held();
    }
    return int(c.accept ? QDialog::Accepted : QDialog::Rejected);
  });
  app.on_ok();
  ASSERT_EQ(pelorin->wait_dialog() != nullptr, c.waits);
  if (c.during_wait) {
    app.on_context_menu_selected(0, {first});
    request_is_held();
  }
  held.release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return app.result() == QDialog::Accepted; }, 20000));
  EXPECT_TRUE(compared);
  EXPECT_EQ(pelorin->wait_dialog(), nullptr);
  {
    Clipboard clipboard;
    ASSERT_TRUE(clipboard.open());
    EXPECT_EQ(clipboard.get_text(), c.accept ? to_u16string(digest) : on_clipboard);
  }
  const auto last = PelorinController::load_last_command();
  if (c.accept) {
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->name(), u"Sum");
  } else {
    EXPECT_EQ(last, nullptr);
  }

  // The request is taken now: its row and its items.
  ASSERT_TRUE(replaced.count() > 0 || replaced.wait(20000));
  EXPECT_EQ(app.menu_controller()->current_index(), c.while_comparing ? 1 : 0);
  ASSERT_EQ(app.selected_items()->selected().size(), 1u);
  EXPECT_EQ(to_qstring(app.selected_items()->selected().front()->full_path()).toStdString(),
            (c.while_comparing ? second : first).toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Moments, RequestDuringTheComparison,
    ::testing::Values(
        ComparisonRequestCase{"DuringTheWait", true, true, false, true},
        ComparisonRequestCase{"WhileComparing", true, false, true, true},
        ComparisonRequestCase{"DuringBoth", true, true, true, true},
        ComparisonRequestCase{"DuringTheWaitComparisonCancelled", true, true, false, false},
        ComparisonRequestCase{"WhileComparingTheReadyText", false, false, true, true}),
    [](const ::testing::TestParamInfo<ComparisonRequestCase> &info) { return info.param.title; });

// --- Failures on the way to the clipboard ---------------------------------------

// A clipboard that can be told to refuse opening or taking a text.
class FlakyClipboard : public platform::ClipboardBackend {
public:
  FlakyClipboard() { platform::set_clipboard_backend(this); }
  ~FlakyClipboard() override { platform::set_clipboard_backend(nullptr); }

  bool open() override { return !fail_open; }
  void close() override {}
  bool has_text() override { return !text.empty(); }
  std::optional<std::u16string> get_text() override {
    if (text.empty()) return std::nullopt;
    return text;
  }
  bool set_text(const std::u16string &new_text) override {
    if (fail_set) return false;
    text = new_text;
    return true;
  }

  bool fail_open = false;
  bool fail_set = false;
  std::u16string text;
};

class CopyFailures : public WindowTest {
protected:
  QString item(const std::u16string &name, const std::string &content) {
    return to_qstring(test_support::windows_path(folder.write_file(name, content)));
  }

  test_support::TempFolder folder;
};

TEST_F(CopyFailures, AFailedRunShowsWhyAndOkWarnsAndKeepsTheWindow) {
  for (const bool waiting : {true, false}) {
    SCOPED_TRACE(waiting ? "OK waiting for the text" : "OK after the run failed");
    write_user_commands({text_command("A"), builtin_command("Configure", "More Commands...")});
    NorvalesApp &app = open_window();
    FlakyClipboard clipboard;
    clipboard.text = u"kept";
    deliver(-1, {item(u"w.txt", "x")});
    wait_for_preview();
    PreviewGenerator *preview = app.pelorin_controller()->preview();
    // The next run needs a new worker, and none can be started.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !preview->is_runner_busy(); }, 20000));
    preview->set_thread_starter(
        [](std::function<void()>) -> std::thread { throw std::runtime_error("no thread left"); });
    app.pelorin_controller()->refresh();
    if (!waiting) wait_for_preview();
    const qsizetype boxes = box_texts().size();
    answer_next_box("OK");
    app.on_ok();
    if (waiting) wait_for_preview();
    QTest::qWait(20);

    const QString shown = app.pelorin_controller()->main_widget()->preview_text();
    EXPECT_TRUE(shown.startsWith("The text could not be generated: ")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("no thread left")) << shown.toStdString();
    ASSERT_EQ(box_texts().size(), boxes + 1);
    EXPECT_EQ(box_texts().back(), shown);
    EXPECT_EQ(app.result(), 0);
    EXPECT_EQ(app.pelorin_controller()->wait_dialog(), nullptr);
    EXPECT_EQ(clipboard.text, u"kept");
    EXPECT_EQ(PelorinController::load_last_command(), nullptr);
    close_window();
    qt_test_env::clear_user_files();
  }
}

// The copy that fails, after the wait or after the checksum comparison was
// accepted, leaves the window open and shown, and the next OK works.
TEST_F(CopyFailures, AClipboardFailureKeepsTheWindowOpenAndUsable) {
  const std::string md5_command =
      R"({"commandType":"Pelorin","name":"Sum","separator":"\r\n",)"
      R"("fileParts":[{"checksum-type":"md5","item-type":"checksum"}]})";
  const std::u16string md5_of_abc = u"900150983cd24fb0d6963f7d28e17f72";
  const struct {
    const char *name;
    bool comparison;
    bool fail_open;
    QString message;
  } cases[] = {
      {"waiting, the clipboard does not open", false, true, "Failed to open Windows clipboard"},
      {"waiting, the clipboard refuses the text", false, false,
       "Failed to copy text to Windows clipboard"},
      {"comparison accepted, the clipboard refuses the text", true, false,
       "Failed to copy text to Windows clipboard"},
  };
  for (const auto &row : cases) {
    SCOPED_TRACE(row.name);
    write_user_commands({row.comparison ? md5_command : text_command("A"),
                         builtin_command("Configure", "More Commands...")});
    NorvalesApp &app = open_window();
    app.show();
    FlakyClipboard clipboard;
    // The digest of the file already on the clipboard: OK compares first.
    if (row.comparison) clipboard.text = md5_of_abc;
    deliver(-1, {item(u"abc.txt", "abc")});
    PelorinController *pelorin = app.pelorin_controller();
    if (row.comparison) {
      wait_for_preview();
      answer_next_dialog([](QDialog &) { return int(QDialog::Accepted); });
    } else {
      ASSERT_TRUE(pelorin->preview()->is_generating());
    }
    clipboard.fail_open = row.fail_open;
    clipboard.fail_set = !row.fail_open;
    answer_next_box("OK");
    app.on_ok();
    wait_for_preview();
    QTest::qWait(20);
    ASSERT_FALSE(box_texts().isEmpty());
    EXPECT_EQ(box_texts().back(), row.message);
    EXPECT_EQ(app.result(), 0);
    EXPECT_TRUE(app.isVisible());
    EXPECT_EQ(pelorin->wait_dialog(), nullptr);
    EXPECT_EQ(PelorinController::load_last_command(), nullptr);

    // Usable: with the clipboard back, OK copies and closes.
    clipboard.fail_open = clipboard.fail_set = false;
    if (row.comparison) answer_next_dialog([](QDialog &) { return int(QDialog::Accepted); });
    app.on_ok();
    EXPECT_EQ(app.result(), QDialog::Accepted);
    EXPECT_EQ(clipboard.text, row.comparison ? md5_of_abc : u"abc.txt");
    EXPECT_NE(PelorinController::load_last_command(), nullptr);
    close_window();
    qt_test_env::clear_user_files();
  }
}

// A text that cannot go whole to the clipboard (a NUL would end it there) is
// not copied cut short: OK's copy fails over the window as a refused one
// does, and the clipboard keeps what it held.
TEST_F(CopyFailures, ATextHoldingNulIsNotCopiedCutShort) {
  write_user_commands({text_command("A"), builtin_command("Configure", "More Commands...")});
  NorvalesApp &app = open_window();
  FlakyClipboard clipboard;
  clipboard.text = u"kept";
  answer_next_box("OK");
  EXPECT_FALSE(copy_text_to_clipboard(&app, std::u16string(u"cut\0here", 8)));
  ASSERT_FALSE(box_texts().isEmpty());
  EXPECT_EQ(box_texts().back(), "Failed to copy text to Windows clipboard");
  EXPECT_EQ(clipboard.text, u"kept");
  close_window();
  qt_test_env::clear_user_files();
}

} // namespace
