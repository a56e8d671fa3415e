// The first paint of a benchmark's window: prints "first-paint MS at EPOCH_MS",
// the milliseconds since main() began and the wall-clock time of the paint
// (from which bench/configure-bench tells the time since it started the
// process, the loader and Qt's libraries included), and ends the event loop.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdio>

class FirstPaint : public QObject {
public:
  explicit FirstPaint(const QElapsedTimer &since_main) : since_main_(since_main) {}

  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::Paint && !done_) {
      done_ = true;
      const auto now = std::chrono::system_clock::now().time_since_epoch();
      std::printf("first-paint %.1f at %.1f\n", since_main_.nsecsElapsed() / 1e6,
                  std::chrono::duration<double, std::milli>(now).count());
      std::fflush(stdout);
      QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
    return false;
  }

private:
  const QElapsedTimer &since_main_;
  bool done_ = false;
};
