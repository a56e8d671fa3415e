// The reference for the configuration window's start-up: a bare Qt Widgets
// window (a list and two buttons) from main() to its first paint, timed as
// configure_bench times the window. Run by bench/configure-bench.
#include "bench/first_paint.h"
#include "bench/qt_bench_env.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QListView>
#include <QStringListModel>
#include <QVBoxLayout>

int main(int argc, char **argv) {
  QElapsedTimer since_main;
  since_main.start();
  QTemporaryDir temporary;
  use_private_folders(temporary);
  QApplication app(argc, argv);

  QStringList rows;
  for (int i = 1; i <= 20; ++i)
    rows << QStringLiteral("Command %1").arg(i);
  QStringListModel model(rows);
  QDialog window;
  auto *layout = new QVBoxLayout(&window);
  auto *list = new QListView;
  list->setModel(&model);
  layout->addWidget(list);
  layout->addWidget(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel));
  window.resize(600, 600);

  FirstPaint watcher(since_main);
  window.installEventFilter(&watcher);
  window.show();
  return QApplication::exec();
}
