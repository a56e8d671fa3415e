// Timings of the configuration window: start-up to the first paint, and a
// request of 10,000 paths from its sending to the window having taken it
// (selection_replaced), with the longest single event delivery on the
// window's thread meanwhile.
//   configure_bench startup            (the shipped stored commands)
//   configure_bench startup FILE       (FILE copied as the user's stored commands)
//   configure_bench request N          (N paths, 10,000 by default)
// Prints a line "name ms [more]" (startup also the rows of its menu list).
// Run by bench/configure-bench, in both builds: the request goes through the
// real listener, the Unix socket natively and the named pipe in the windows
// build, which has one name per Wine prefix, so run one of these at a time.
#include "bench/first_paint.h"
#include "bench/qt_bench_env.h"
#include "commands/nv_config.h"
#include "configure/app/configure_app.h"
#include "configure/app/norvales_app.h"
#include "configure/app/qt_clipboard_backend.h"
#include "configure/gallery/gallery_overlay.h"
#include "configure/lists/commands_list_controller.h"
#include "configure/tests/request_client.h"
#include "configure/tests/user_key.h"
#include "core/items_set.h"
#include "core/tests/test_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

namespace {

QElapsedTimer since_main;

// The window's event loop held up: the longest single delivery of an event
// on its thread (a handler, a queued call, a timer, a paint), with what is
// delivered inside it, once timing has started. (A 1 ms timer cannot tell it
// under Windows: its WM_TIMER comes only while the queue is otherwise empty.)
class TimedApplication : public QApplication {
public:
  using QApplication::QApplication;

  void start_timing() {
    timing_ = true;
    longest_ = 0;
  }
  // What is being delivered now is left out too.
  void stop_timing() { timing_ = false; }
  qint64 longest_ns() const { return longest_; }

  bool notify(QObject *receiver, QEvent *event) override {
    if (!timing_ || QThread::currentThread() != thread() || depth_ > 0)
      return QApplication::notify(receiver, event);
    ++depth_;
    QElapsedTimer clock;
    clock.start();
    const bool result = QApplication::notify(receiver, event);
    if (timing_) longest_ = std::max(longest_, clock.nsecsElapsed());
    --depth_;
    return result;
  }

private:
  bool timing_ = false;
  int depth_ = 0;
  qint64 longest_ = 0;
};

// The program's own start (its main()), up to the window's show.
int startup(int argc, char **argv, const char *commands_file) {
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
      Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
  QApplication app(argc, argv);
  prepare_application(app);
  QTranslator translator;
  install_translation(translator);
  ScopedQtClipboard clipboard;
  NVConfigLive::install(module_folder());
  if (commands_file != nullptr) {
    const auto target =
        std::filesystem::path(qEnvironmentVariable("XDG_CONFIG_HOME").toStdString()) / "Norvale" /
        "Pelorin" / "PLCmds.json";
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(commands_file, target,
                               std::filesystem::copy_options::overwrite_existing);
  }
  FirstPaint watcher(since_main);
  NorvalesApp window;
  // So that the script sees the given file was the one read.
  std::printf("menu-rows %zu\n", window.menu_controller()->commands().size());
  window.installEventFilter(&watcher);
  window.show();
  return QApplication::exec();
}

int request(int argc, char **argv, int count) {
  TimedApplication app(argc, argv);
  prepare_application(app);
  NVConfigLive::install(module_folder());
  test_support::TempFolder folder;
  QStringList paths;
  for (int i = 0; i < count; ++i) {
    const std::string digits = std::to_string(i);
    const std::u16string name = u"file" + std::u16string(digits.begin(), digits.end()) + u".txt";
    const auto file = folder.write_file(name, "x");
    paths.append(QString::fromStdU16String(test_support::windows_path(file)));
  }
  const std::string message = request_client::request(paths, 0);

  // A user who has seen the first start's hint at the gallery: its fade-in
  // would repaint the whole window in the middle of the request.
  mark_gallery_overlay_shown();
  NorvalesApp window;
  window.show();
  QElapsedTimer clock;
  qint64 replaced_at = -1;
  QObject::connect(&window, &NorvalesApp::selection_replaced, [&] {
    if (replaced_at >= 0) return;
    replaced_at = clock.nsecsElapsed();
    // A little more loop time, to see the hold-ups that follow the swap; the
    // end (the window closing) is not timed.
    QTimer::singleShot(100, qApp, [&app] {
      app.stop_timing();
      QCoreApplication::quit();
    });
  });
  QTimer::singleShot(300, [&] {
    clock.start();
    app.start_timing();
    // Sent from another thread, as the extension's process would.
    std::thread([message, &window] {
      if (request_client::send(message)) return;
      QMetaObject::invokeMethod(
          &window,
          [] {
            std::fprintf(stderr, "the window's listener did not take the request\n");
            QCoreApplication::exit(1);
          },
          Qt::QueuedConnection);
    }).detach();
  });
  // A request that never arrives ends the run instead of holding it up.
  QTimer::singleShot(60000, [] {
    std::fprintf(stderr, "the request was not taken within 60 s\n");
    QCoreApplication::exit(1);
  });
  if (QApplication::exec() != 0) return 1;
  std::printf("request-%d %.1f longest-block %.1f items %zu\n", count, replaced_at / 1e6,
              app.longest_ns() / 1e6, window.selected_items()->selected().size());
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  since_main.start();
  QTemporaryDir temporary;
  use_private_folders(temporary);
#ifdef _WIN32
  // The settings in the registry and the user's files in %APPDATA%: the run's
  // own, in the folder that stands for XDG_CONFIG_HOME natively.
  const TestUserKey user_key(qEnvironmentVariable("XDG_CONFIG_HOME").toStdWString());
  if (!user_key.ok()) return 2;
#endif
  const std::string mode = argc > 1 ? argv[1] : "startup";
  int qt_argc = 1;
  if (mode == "request") return request(qt_argc, argv, argc > 2 ? std::atoi(argv[2]) : 10000);
  return startup(qt_argc, argv, argc > 2 ? argv[2] : nullptr);
}
