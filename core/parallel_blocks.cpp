// Ranges of indexes handed to worker threads in turn.
#include "core/parallel_blocks.h"

#include "core/platform/processors.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

void for_each_block(std::size_t count, std::size_t batch, std::size_t per_thread,
                    const std::function<void(std::size_t first, std::size_t last)> &work) {
  if (count == 0) return;
  batch = std::max<std::size_t>(batch, 1);
  std::atomic<std::size_t> next{0};
  std::mutex error_lock;
  std::exception_ptr error;
  const auto run = [&]() noexcept {
    try {
      for (;;) {
        const std::size_t first = next.fetch_add(batch);
        if (first >= count) return;
        work(first, std::min(count, first + batch));
      }
    } catch (...) {
      next = count; // nothing more is handed out
      const std::lock_guard<std::mutex> guard(error_lock);
      if (!error) error = std::current_exception();
    }
  };
  const std::size_t wanted =
      std::min<std::size_t>(platform::usable_processor_count(),
                            (count + per_thread - 1) / std::max<std::size_t>(per_thread, 1));
  std::vector<std::thread> threads;
  try {
    threads.reserve(wanted);
    for (std::size_t worker = 1; worker < wanted; ++worker)
      threads.emplace_back(run);
  } catch (const std::system_error &) {
    // No more threads to be had: those running and this one share the rest.
  }
  run();
  for (auto &thread : threads)
    thread.join();
  if (error) std::rethrow_exception(error);
}
