// Requests arriving through the listener while the window still handles the
// previous ones, with the preview running over each new set of items: the
// window ends on the newest request's items. Run under ThreadSanitizer too.
#include "configure/pelorin_controller.h"
#include "configure/preview_generator.h"
#include "configure/tests/request_client.h"
#include "configure/tests/window_fixture.h"

#include "configure/norvales_named_pipe_server.h"
#include "configure/qt_text.h"
#include "core/items_set.h"
#include "core/tests/test_support.h"

#include <QTest>

namespace {

using namespace window_test;

class RequestStress : public WindowTest {};

TEST_F(RequestStress, RequestsDuringTheHandlingOfThePreviousOnesEndOnTheNewest) {
  test_support::TempFolder folder;
  const QStringList files = write_small_files(folder, u"f", 20);
  write_user_commands({text_command("A"), builtin_command("Configure", "More Commands...")});
  NorvalesApp &app = open_window();
  ASSERT_NO_FATAL_FAILURE(wait_until_listening());

  request_client::Burst burst(files, 30);
  // The window keeps handling events (and previews) while requests pour in.
  ASSERT_TRUE(QTest::qWaitFor([&] { return burst.done(); }, 60000));
  burst.join();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return app.selected_items()->selected().size() == 20u; }, 20000));
  wait_for_preview();
  EXPECT_EQ(app.pelorin_controller()->preview()->text().count(QLatin1Char('\n')), 19);
}

} // namespace
