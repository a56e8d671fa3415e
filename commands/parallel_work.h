// Short-lived worker threads for the bulk steps of a run.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

// Starts a thread running the function; replaceable so that a failure to
// start a thread can be tested.
using ThreadStarter = std::function<std::thread(std::function<void()>)>;

// Worker threads for a step with this much work: the hardware threads, no
// more than the pieces of work, and at least one.
unsigned worker_count(std::size_t work, unsigned hardware_threads);

// Runs body(worker, stop) on `count` threads, each inside a COM apartment of
// its own, and joins them all before it returns. When a thread cannot be
// started, the threads already running are told to stop (stop becomes true),
// joined, and the error is rethrown; an exception escaping a body is rethrown
// the same way once all are joined. So no thread outlives the call and none
// is left joinable.
void run_on_workers(unsigned count,
                    const std::function<void(unsigned worker, const std::atomic<bool> &stop)> &body,
                    const ThreadStarter &starter = {});
