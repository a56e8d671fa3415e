// Timings of the configuration window: start-up to the first paint, and a
// request of 10,000 paths from its arrival to the window having replaced its
// selection, with the longest stretch the event loop was blocked meanwhile.
//   configure_bench startup            (the shipped stored commands)
//   configure_bench startup FILE       (FILE copied as the user's stored commands)
//   configure_bench request N          (N paths, 10,000 by default)
// Prints one line "name ms [more]". Run by bench/configure-bench.
#include "bench/qt_bench_env.h"
#include "commands/nv_config.h"
#include "configure/app/configure_app.h"
#include "configure/app/norvales_app.h"
#include "configure/app/norvales_named_pipe_server.h"
#include "core/items_set.h"
#include "core/tests/test_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QElapsedTimer since_main;

class FirstPaint : public QObject {
public:
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::Paint && !done) {
      done = true;
      std::printf("first-paint %.1f\n", since_main.nsecsElapsed() / 1e6);
      QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
    return false;
  }
  bool done = false;
};

bool send_request(const std::string &message) {
  const std::string path =
      qEnvironmentVariable("XDG_RUNTIME_DIR").toStdString() + "/com.norvale.pelorin.api-1";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof(address.sun_path) - 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
  std::size_t sent = 0;
  while (ok && sent < message.size()) {
    const ssize_t n = ::send(fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      ok = false;
    else
      sent += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return ok;
}

int startup(int argc, char **argv, const char *commands_file) {
  QApplication app(argc, argv);
  prepare_application(app);
  NVConfigLive::install(module_folder());
  if (commands_file != nullptr) {
    const auto target =
        std::filesystem::path(qEnvironmentVariable("XDG_CONFIG_HOME").toStdString()) / "Norvale" /
        "Pelorin" / "PLCmds.json";
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(commands_file, target,
                               std::filesystem::copy_options::overwrite_existing);
  }
  FirstPaint watcher;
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
  QJsonArray paths;
  for (int i = 0; i < count; ++i) {
    const std::string digits = std::to_string(i);
    const std::u16string name = u"file" + std::u16string(digits.begin(), digits.end()) + u".txt";
    const auto file = folder.write_file(name, "x");
    paths.append(QString::fromStdU16String(test_support::windows_path(file)));
  }
  const std::string message = QJsonDocument(QJsonObject{{"paths", paths}, {"commandIndex", 0}})
                                  .toJson(QJsonDocument::Compact)
                                  .toStdString();

  NorvalesApp window;
  window.show();
  QElapsedTimer clock;
  qint64 last_tick = 0, longest_block = 0;
  QTimer ticker;
  ticker.setInterval(1);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    longest_block = std::max(longest_block, now - last_tick);
    last_tick = now;
  });
  const auto before = window.selected_items();
  qint64 replaced_at = -1;
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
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
    std::thread([message] { send_request(message); }).detach();
  });
  QApplication::exec();
  std::printf("request-%d %.1f longest-block %.1f items %zu\n", count, replaced_at / 1e6,
              longest_block / 1e6, window.selected_items()->selected().size());
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  since_main.start();
  QTemporaryDir temporary;
  use_private_folders(temporary);
  const std::string mode = argc > 1 ? argv[1] : "startup";
  int qt_argc = 1;
  if (mode == "request") return request(qt_argc, argv, argc > 2 ? std::atoi(argv[2]) : 10000);
  return startup(qt_argc, argv, argc > 2 ? argv[2] : nullptr);
}
