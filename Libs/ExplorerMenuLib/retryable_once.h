// One-time initialisation that is tried again after a failed run.
#pragma once

#include <windows.h>

#include <stdexcept>

class RetryableOnce {
public:
  RetryableOnce() noexcept { InitOnceInitialize(&once_); }
  RetryableOnce(const RetryableOnce &) = delete;
  RetryableOnce &operator=(const RetryableOnce &) = delete;

  // Runs `init` unless a run has completed. A thread that arrives during a run
  // waits for it. An exception from `init` leaves the flag unset (the next call
  // runs it again) and passes to the caller, as does a failure of the system's
  // once primitive: neither ends the process.
  template <class Init> void run(Init &&init) {
    BOOL pending = FALSE;
    if (!InitOnceBeginInitialize(&once_, 0, &pending, nullptr))
      throw std::runtime_error("InitOnceBeginInitialize failed");
    if (!pending) return;
    try {
      init();
    } catch (...) {
      InitOnceComplete(&once_, INIT_ONCE_INIT_FAILED, nullptr);
      throw;
    }
    if (!InitOnceComplete(&once_, 0, nullptr)) throw std::runtime_error("InitOnceComplete failed");
  }

private:
  INIT_ONCE once_;
};
