// The editor's live preview over a large selection: from a keystroke in the
// separator edit to the new preview text, with the longest stretch the event
// loop was blocked meanwhile, against PelorinCL running the same command
// over the same files.
//   cmake --build build/native --target preview_bench
//   build/native/bin/preview_bench [N [COMMAND ...]]
// N files (100,000 by default); the stored commands named (by default
// "Names" and "Full Paths"), each in turn. Prints for each a line
// "COMMAND: keystroke-preview MEDIAN_MS first-page MEDIAN_MS max-block MAX_MS
// cl MEDIAN_MS ratio R": keystroke-preview until the whole text is in the
// preview, first-page until its first piece shows. Goals: max-block at most
// 50 ms, ratio (keystroke-preview to cl) at most 1.5.
#include "bench/qt_bench_env.h"
#include "commands/nv_config.h"
#include "commands/stored_commands.h"
#include "configure/app/configure_app.h"
#include "configure/app/modal.h"
#include "configure/app/norvales_app.h"
#include "configure/app/qt_text.h"
#include "configure/editor/clipboard_preview_container_widget.h"
#include "configure/editor/pelorin_controller.h"
#include "configure/editor/pelorin_main_widget.h"
#include "configure/editor/pl_editor_sections.h"
#include "configure/editor/preview_generator.h"
#include "configure/widgets/variable_size_text_edit.h"
#include "core/tests/test_support.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The longest gap between two runs of a 1 ms timer: how long the event loop
// was kept from its events.
class BlockWatch : public QObject {
public:
  BlockWatch() {
    clock_.start();
    timer_.setInterval(1);
    connect(&timer_, &QTimer::timeout, this, [this] {
      const qint64 now = clock_.nsecsElapsed();
      longest_ = std::max(longest_, now - last_);
      last_ = now;
    });
  }
  void start() {
    last_ = clock_.nsecsElapsed();
    longest_ = 0;
    timer_.start();
  }
  double longest_ms() const { return longest_ / 1e6; }

private:
  QElapsedTimer clock_;
  QTimer timer_;
  qint64 last_ = 0;
  qint64 longest_ = 0;
};

// Runs the event loop until the condition holds, as the window's own loop
// would: events are handled as they come, and nothing sleeps in between.
// (QTest::qWaitFor sleeps 10 ms after each round of events, which would add
// to every latency and count as a block of the loop.) False after `timeout_ms`.
template <typename Condition> bool wait_until(Condition condition, int timeout_ms) {
  QDeadlineTimer deadline(timeout_ms);
  QTimer wake;
  wake.start(100); // so that the deadline is seen even when nothing happens
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

} // namespace

int main(int argc, char **argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
  QTemporaryDir temporary;
  use_private_folders(temporary);
  int qt_argc = 1;
  QApplication app(qt_argc, argv);
  NVConfigLive::install(module_folder());
  init_configure_resources();
  prepare_application(app);

  const std::filesystem::path files = temporary.path().toStdString() + "/files";
  std::filesystem::create_directories(files);
  QStringList paths;
  const std::string list_file = temporary.path().toStdString() + "/paths.txt";
  {
    std::ofstream list(list_file);
    for (int i = 0; i < count; ++i) {
      const auto path = files / ("file" + std::to_string(i) + ".txt");
      std::ofstream(path) << 'x';
      const QString windows = to_qstring(test_support::windows_path(path));
      paths << windows;
      list << path.string() << '\n';
    }
  }

  // A benchmark has no one to answer a message box: it says what it was and ends.
  modal::set_dialog_runner([](QDialog &dialog) {
    if (auto *box = qobject_cast<QMessageBox *>(&dialog))
      std::fprintf(stderr, "%s %s\n", qPrintable(box->text()), qPrintable(box->informativeText()));
    std::exit(1);
    return 0;
  });
  StoredCommands stored;
  stored.load();
  std::vector<std::string> names;
  for (int i = 2; i < argc; ++i)
    names.emplace_back(argv[i]);
  if (names.empty()) names = {"Names", "Full Paths"};

  NorvalesApp window;
  window.show();
  PelorinController *controller = window.pelorin_controller();
  QSignalSpy replaced(&window, &NorvalesApp::selection_replaced);
  for (const std::string &name : names) {
    const auto found = std::find_if(
        stored.menu_commands.begin(), stored.menu_commands.end(),
        [&](const auto &command) { return to_qstring(command->name()).toStdString() == name; });
    if (found == stored.menu_commands.end()) {
      std::fprintf(stderr, "no stored command \"%s\"\n", name.c_str());
      return 1;
    }
    const int requests = replaced.count();
    window.on_context_menu_selected(static_cast<int>(found - stored.menu_commands.begin()), paths);
    if (!wait_until([&] { return replaced.count() > requests; }, 600000)) return 1;
    if (!wait_until([&] { return !controller->preview()->is_generating(); }, 600000)) return 1;
    if (to_qstring(controller->current_command()->name()).toStdString() != name) {
      std::fprintf(stderr, "\"%s\" was not selected\n", name.c_str());
      return 1;
    }

    VariableSizeTextEdit *edit = controller->main_widget()->separator_section()->edit();
    if (edit->shows_marks()) edit->show_raw_text();
    BlockWatch watch;
    watch.start();
    ClipboardPreviewContainerWidget *area = controller->main_widget()->preview_area();
    std::vector<double> latencies;
    std::vector<double> first_pages;
    for (int round = 0; round < 5; ++round) {
      QElapsedTimer latency;
      latency.start();
      QTextCursor cursor = edit->textCursor();
      cursor.movePosition(QTextCursor::End);
      cursor.insertText(QStringLiteral(";"));
      if (!wait_until([&] { return !controller->preview()->is_generating(); }, 600000)) return 1;
      first_pages.push_back(latency.nsecsElapsed() / 1e6);
      if (!wait_until([&] { return !area->is_filling(); }, 600000)) return 1;
      latencies.push_back(latency.nsecsElapsed() / 1e6);
    }
    // The bench is only worth its figures when the preview holds the whole text.
    if (area->text() != controller->preview()->text()) {
      std::fprintf(stderr, "the preview does not show the whole text\n");
      return 1;
    }
    const double block = watch.longest_ms();

    const std::string cl = QCoreApplication::applicationDirPath().toStdString() + "/PelorinCL";
    const std::string line =
        "\"" + cl + "\" -c \"" + name + "\" < \"" + list_file + "\" > /dev/null";
    std::vector<double> cl_times;
    for (int round = 0; round < 3; ++round) {
      QElapsedTimer timer;
      timer.start();
      if (std::system(line.c_str()) != 0) return 1;
      cl_times.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double preview = median(latencies);
    const double console = median(cl_times);
    std::printf("%s: keystroke-preview %.1f first-page %.1f max-block %.1f cl %.1f ratio %.2f\n",
                name.c_str(), preview, median(first_pages), block, console, preview / console);
  }
  return 0;
}
