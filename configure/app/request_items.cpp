/*
 * Turns a request's paths into items one at a time, polling before each for a newer request, and
 * starts such work on a detached thread. Both steps go through replaceable hooks, which are plain
 * globals without a lock.
 */
#include "configure/app/request_items.h"

#include "core/items_set.h"

#include <QDebug>
#include <QString>

#include <exception>
#include <thread>
#include <utility>

namespace request_items {

namespace {
PathAdder path_adder;
WorkerStarter worker_starter;
} // namespace

bool add_paths(NVItemsSet &items, const std::vector<std::u16string> &paths,
               const std::function<bool()> &superseded) {
  std::size_t failed = 0;
  QString first_failure;
  for (const std::u16string &path : paths) {
    // Paths added before this point stay in the set, and failures counted so far are not printed.
    if (superseded && superseded()) return false;
    try {
      if (path_adder)
        path_adder(items, path);
      else
        items.add(path);
    } catch (const std::exception &error) {
      // One line per failing path would flood the output of a request of
      // millions of paths: the first one is named and the others counted.
      if (failed++ == 0)
        first_failure = QStringLiteral("Exception adding path '%1': %2")
                            .arg(QString::fromStdU16String(path), QString::fromUtf8(error.what()));
    }
  }
  // With three failures the output names the first and says 2 more.
  if (failed == 1) qDebug().noquote() << first_failure;
  if (failed > 1)
    qDebug().noquote() << first_failure
                       << QStringLiteral("(%1 more paths could not be added)").arg(failed - 1);
  return true;
}

void start_worker(std::function<void()> work) {
  if (worker_starter) {
    worker_starter(std::move(work));
    return;
  }
  // Nothing joins this thread, so the work must keep alive whatever it uses, and an exception
  // escaping it ends the program.
  std::thread(std::move(work)).detach();
}

void set_path_adder(PathAdder adder) {
  path_adder = std::move(adder);
}

void set_worker_starter(WorkerStarter starter) {
  worker_starter = std::move(starter);
}

} // namespace request_items
