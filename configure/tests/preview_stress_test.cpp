// Editing the shown command while requests arrive through the listener and
// the preview reruns after each: the runner works on copies made on the
// user-interface thread, and the window ends on the newest items and the
// newest text. Run under ThreadSanitizer too.
#include "commands/pelorin_command.h"
#include "configure/app/qt_text.h"
#include "configure/editor/pelorin_controller.h"
#include "configure/editor/pelorin_main_widget.h"
#include "configure/editor/pl_editor_sections.h"
#include "configure/editor/preview_generator.h"
#include "configure/tests/request_client.h"
#include "configure/tests/window_fixture.h"
#include "configure/widgets/variable_size_text_edit.h"
#include "core/items_set.h"
#include "core/tests/test_support.h"

#include <QTest>
#include <QTextCursor>

namespace {

using namespace window_test;

class PreviewStress : public WindowTest {};

TEST_F(PreviewStress, TypingWhileRequestsArriveEndsOnTheNewestItemsAndText) {
  test_support::TempFolder folder;
  const QStringList files = write_small_files(folder, u"p", 12);
  write_user_commands({text_command("A"), builtin_command("Configure", "More Commands...")});
  NorvalesApp &app = open_window();
  ASSERT_NO_FATAL_FAILURE(wait_until_listening());
  VariableSizeTextEdit *separator =
      app.pelorin_controller()->main_widget()->separator_section()->edit();
  separator->show_raw_text();
  separator->setPlainText(QString());

  request_client::Burst burst(files, 20);
  // Each key is an edit of the command the runner may be reading a copy of.
  int typed = 0;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        if (typed < 40) {
          // A request reloads the sections; the edit is not focused here.
          if (separator->shows_marks()) separator->show_raw_text();
          QTextCursor cursor = separator->textCursor();
          cursor.movePosition(QTextCursor::End);
          cursor.insertText(typed % 2 == 0 ? QStringLiteral(";") : QStringLiteral(" "));
          ++typed;
        }
        return burst.done() && typed == 40;
      },
      60000));
  burst.join();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return app.selected_items()->selected().size() == std::size_t(files.size()); }, 20000));
  wait_for_preview();
  const QString text = app.pelorin_controller()->preview()->text();
  const QString separator_text =
      to_qstring(app.pelorin_controller()->current_command()->separator());
  EXPECT_EQ(separator_text, QStringLiteral("; ").repeated(20));
  EXPECT_EQ(text.count(separator_text), files.size() - 1);
  EXPECT_TRUE(text.startsWith("pa.txt"));
}

} // namespace
