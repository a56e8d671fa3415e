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

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <atomic>
#include <thread>

namespace {

using namespace window_test;

class RequestStress : public WindowTest {};

TEST_F(RequestStress, RequestsDuringTheHandlingOfThePreviousOnesEndOnTheNewest) {
  test_support::TempFolder folder;
  QStringList files;
  for (int i = 0; i < 20; ++i)
    files << to_qstring(test_support::windows_path(
        folder.write_file(u"f" + std::u16string(1, char16_t(u'a' + i)) + u".txt", "x")));
  write_user_commands({text_command("A"), builtin_command("Configure", "More Commands...")});
  NorvalesApp &app = open_window();
  ASSERT_NO_FATAL_FAILURE(wait_until_listening());

  constexpr int requests = 30;
  std::atomic<int> sent{0};
  std::thread client([&] {
    for (int i = 0; i < requests; ++i) {
      // Each request names a different number of the files, the last all 20.
      QStringList paths = files.mid(0, 1 + (i % 20));
      if (i == requests - 1) paths = files;
      const QJsonObject request{{"paths", QJsonArray::fromStringList(paths)}, {"commandIndex", 0}};
      // The listener takes one client at a time: retry as the extension does.
      for (int attempt = 0; attempt < 200; ++attempt) {
        if (request_client::send(
                QJsonDocument(request).toJson(QJsonDocument::Compact).toStdString()))
          break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      sent.fetch_add(1);
    }
  });
  // The window keeps handling events (and previews) while requests pour in.
  ASSERT_TRUE(QTest::qWaitFor([&] { return sent.load() == requests; }, 60000));
  client.join();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return app.selected_items()->selected().size() == 20u; }, 20000));
  wait_for_preview();
  EXPECT_EQ(app.pelorin_controller()->preview()->text().count(QLatin1Char('\n')), 19);
}

} // namespace
