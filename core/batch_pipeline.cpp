// The three-step stream of batches over a ring of slots.
#include "core/batch_pipeline.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

void BatchPipeline::run(std::size_t slots, unsigned workers) const {
  slots = std::max<std::size_t>(slots, 2);
  std::mutex lock;
  std::condition_variable filled; // a batch to work on, the end, or a stop
  std::condition_variable worked; // the batch the caller takes next is done
  std::condition_variable freed;  // the caller took a batch, or a stop
  std::vector<char> done(slots, 0);
  // Batches counted from the first: filled, begun by a thread, taken.
  std::size_t made = 0;
  std::size_t begun = 0;
  std::size_t taken = 0;
  bool ended = false;    // fill found the end
  bool stopping = false; // a step failed, or the caller leaves
  std::exception_ptr error;

  const auto fail = [&](std::unique_lock<std::mutex> &guard) {
    if (!guard.owns_lock()) guard.lock();
    if (!error) error = std::current_exception();
    stopping = true;
    filled.notify_all();
    worked.notify_all();
    freed.notify_all();
  };
  // Works on the batch begun, and says it is done.
  const auto work_on = [&](std::unique_lock<std::mutex> &guard, std::size_t batch) {
    guard.unlock();
    try {
      work(batch % slots);
    } catch (...) {
      fail(guard);
      return false;
    }
    guard.lock();
    done[batch % slots] = 1;
    if (batch == taken) worked.notify_one();
    return true;
  };

  unsigned idle = 0;       // workers waiting for a batch
  bool workerless = false; // no worker could be started: the caller works
  const auto worker = [&] {
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
      ++idle;
      filled.wait(guard, [&] { return stopping || begun < made || ended; });
      --idle;
      if (stopping || begun == made) return;
      if (!work_on(guard, begun++)) return;
    }
  };
  // The filler starts the workers as the batches need them (a short stream
  // takes few threads) and joins them before it ends.
  const auto filler = [&] {
    std::vector<std::thread> started;
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
      freed.wait(guard, [&] { return stopping || made - taken < slots; });
      if (stopping) break;
      const std::size_t slot = made % slots;
      guard.unlock();
      bool more;
      try {
        more = fill(slot);
      } catch (...) {
        fail(guard);
        break;
      }
      guard.lock();
      if (!more) {
        ended = true;
        filled.notify_all();
        worked.notify_all();
        break;
      }
      done[slot] = 0;
      ++made;
      filled.notify_one();
      worked.notify_one();
      if (idle == 0 && started.size() < workers) {
        try {
          started.emplace_back(worker);
        } catch (const std::system_error &) {
          // The workers there are do the rest, or with none the caller.
          if (started.empty()) {
            workerless = true;
            worked.notify_all();
          }
        }
      }
    }
    guard.unlock();
    for (auto &thread : started)
      thread.join();
  };

  std::thread filling;
  if (workers != 0) {
    try {
      filling = std::thread(filler);
    } catch (const std::system_error &) {
      // No thread to be had: this thread does each step in turn.
    }
  }
  if (!filling.joinable()) {
    while (fill(0)) {
      work(0);
      if (!take(0)) break;
    }
    return;
  }
  const auto join_all = [&] {
    {
      std::lock_guard<std::mutex> guard(lock);
      stopping = true;
    }
    filled.notify_all();
    freed.notify_all();
    filling.join();
  };

  std::unique_lock<std::mutex> guard(lock);
  for (;;) {
    // With no worker to be had, this thread works on each batch itself.
    worked.wait(guard, [&] {
      return stopping ||
             (taken < made && (done[taken % slots] || (workerless && begun == taken))) ||
             (ended && taken == made);
    });
    if (stopping || taken == made) break;
    if (!done[taken % slots]) {
      ++begun;
      if (!work_on(guard, taken)) break;
    }
    guard.unlock();
    bool more;
    try {
      more = take(taken % slots);
    } catch (...) {
      fail(guard);
      break;
    }
    guard.lock();
    if (!more) break;
    done[taken % slots] = 0;
    ++taken;
    freed.notify_one();
  }
  if (guard.owns_lock()) guard.unlock();
  join_all();
  if (error) std::rethrow_exception(error);
}
