// Requests arriving through the listener while the window still handles the
// previous ones, with the preview running over each new set of items: the
// window ends on the newest request's items; a newer request stops the work
// of an older one. Run under ThreadSanitizer too.
#include "configure/editor/pelorin_controller.h"
#include "configure/editor/preview_generator.h"
#include "configure/tests/request_client.h"
#include "configure/tests/window_fixture.h"

#include "configure/app/norvales_named_pipe_server.h"
#include "configure/app/qt_text.h"
#include "configure/app/request_items.h"
#include "core/items_set.h"
#include "core/tests/test_support.h"

#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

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

// Paths under Z:\older\ stand for a listing that takes its time: adding the
// first one blocks until release(), and none of them becomes an item. Every
// worker is counted when it ends.
class SlowPaths {
public:
  static constexpr std::u16string_view prefix = u"Z:\\older\\";

  SlowPaths() {
    request_items::set_path_adder([this](NVItemsSet &items, const std::u16string &path) {
      if (!path.starts_with(prefix)) {
        items.add(path);
        return;
      }
      if (slow_paths_++ != 0) return;
      std::unique_lock<std::mutex> lock(mutex_);
      released_changed_.wait(lock, [this] { return released_; });
    });
    request_items::set_worker_starter([this](std::function<void()> work) {
      ++started_;
      std::thread([this, work = std::move(work)] {
        work();
        ++finished_;
      }).detach();
    });
  }
  ~SlowPaths() {
    release();
    // The seams change only once no worker reads them any more.
    EXPECT_TRUE(QTest::qWaitFor([this] { return finished_ == started_; }, 20000));
    request_items::set_path_adder({});
    request_items::set_worker_starter({});
  }
  void release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    released_changed_.notify_all();
  }
  int slow_paths() const { return slow_paths_; }
  int finished() const { return finished_; }

private:
  std::mutex mutex_;
  std::condition_variable released_changed_;
  bool released_ = false;
  std::atomic<int> slow_paths_{0};
  std::atomic<int> finished_{0};
  int started_ = 0; // on the test's thread only
};

TEST_F(RequestStress, ANewerRequestStopsTheWorkOfTheOlderOne) {
  test_support::TempFolder folder;
  const QStringList files = write_small_files(folder, u"n", 2);
  write_user_commands({text_command("A"), builtin_command("Configure", "More Commands...")});
  NorvalesApp &app = open_window();
  SlowPaths slow;
  QStringList older;
  for (int i = 0; i < 10000; ++i)
    older << QStringLiteral("Z:\\older\\%1").arg(i);
  QSignalSpy replaced(&app, &NorvalesApp::selection_replaced);

  app.on_context_menu_selected(-1, older);
  ASSERT_TRUE(QTest::qWaitFor([&] { return slow.slow_paths() == 1; }, 20000));
  app.on_context_menu_selected(-1, files);
  // The newer request is taken while the older one's worker still waits.
  ASSERT_TRUE(replaced.wait(20000));
  EXPECT_EQ(app.selected_items()->selected().size(), 2u);

  slow.release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return slow.finished() == 2; }, 20000));
  // Released, the older worker went no further than the path it was in.
  EXPECT_EQ(slow.slow_paths(), 1);
  QCoreApplication::processEvents();
  EXPECT_EQ(replaced.count(), 1);
  EXPECT_EQ(app.selected_items()->selected().size(), 2u);
}

} // namespace
