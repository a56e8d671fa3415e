// Timings of the configuration window: start-up to the first paint, and a
// request of 10,000 paths from its arrival to the window having replaced its
// selection, with the longest stretch the event loop was blocked meanwhile.
//   configure_bench startup            (the shipped stored commands)
//   configure_bench startup FILE       (FILE copied as the user's stored commands)
//   configure_bench request N          (N paths, 10,000 by default)
// Prints one line "name ms [more]". Run by bench/configure-bench, in both
// builds: the request goes through the real listener, the Unix socket natively
// and the named pipe in the windows build, which has one name per Wine prefix,
// so run one of these at a time.
#include "bench/first_paint.h"
#include "bench/qt_bench_env.h"
#include "commands/nv_config.h"
#include "configure/app/configure_app.h"
#include "configure/app/norvales_app.h"
#include "configure/app/qt_clipboard_backend.h"
#include "configure/tests/request_client.h"
#include "configure/tests/user_key.h"
#include "core/items_set.h"
#include "core/tests/test_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace {

QElapsedTimer since_main;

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
  window.installEventFilter(&watcher);
  window.show();
  return QApplication::exec();
}

int request(int argc, char **argv, int count) {
  QApplication app(argc, argv);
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

  NorvalesApp window;
  window.show();
  QElapsedTimer clock;
  qint64 last_tick = 0, longest_block = 0;
  QTimer ticker;
  ticker.setInterval(1);
  ticker.setTimerType(Qt::PreciseTimer);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    longest_block = std::max(longest_block, now - last_tick);
    last_tick = now;
  });
  const auto before = window.selected_items();
  qint64 replaced_at = -1;
  auto refused = std::make_shared<std::atomic<bool>>(false);
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (refused->load()) {
      std::fprintf(stderr, "the window's listener did not take the request\n");
      QCoreApplication::exit(1);
    }
    if (replaced_at < 0 && window.selected_items() != before) {
      replaced_at = clock.nsecsElapsed();
      // A little more loop time, to see the blocks that follow the swap.
      QTimer::singleShot(100, qApp, &QCoreApplication::quit);
    }
  });
  QTimer::singleShot(300, [&] {
    // Sent from another thread, as the extension's process would.
    clock.start();
    last_tick = 0;
    longest_block = 0;
    ticker.start();
    watch.start();
    std::thread([message, refused] { refused->store(!request_client::send(message)); }).detach();
  });
  // A request that never arrives ends the run instead of holding it up.
  QTimer::singleShot(60000, [] {
    std::fprintf(stderr, "the request was not taken within 60 s\n");
    QCoreApplication::exit(1);
  });
  if (QApplication::exec() != 0) return 1;
  std::printf("request-%d %.1f longest-block %.1f items %zu\n", count, replaced_at / 1e6,
              longest_block / 1e6, window.selected_items()->selected().size());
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
