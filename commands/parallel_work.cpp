// Worker threads that are always joined, also when starting one fails.
#include "commands/parallel_work.h"

#include "core/platform/property_system.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <vector>

// Runs one body on several threads and hands the first recorded failure back to the caller. The
// threads share a stop flag and a locked error slot, both locals of run_on_workers(), so the joins
// must come before it returns or rethrows.
unsigned worker_count(std::size_t work, unsigned hardware_threads) {
  const std::size_t count = std::min<std::size_t>(hardware_threads, work);
  return count == 0 ? 1u : static_cast<unsigned>(count);
}

void run_on_workers(unsigned count,
                    const std::function<void(unsigned, const std::atomic<bool> &)> &body,
                    const ThreadStarter &starter) {
  std::atomic<bool> stop{false};
  std::mutex error_lock;
  std::exception_ptr error;
  const auto record = [&](std::exception_ptr failure) {
    std::lock_guard<std::mutex> lock(error_lock);
    if (!error) error = std::move(failure);
  };

  std::vector<std::thread> threads;
  // Room is reserved first so that push_back() never has to allocate while it holds a started
  // thread; destroying a joinable thread ends the process.
  threads.reserve(count);
  try {
    for (unsigned worker = 0; worker < count; ++worker) {
      std::function<void()> run = [&, worker] {
        // A part may read shell properties here, which needs COM on this thread.
        const platform::ComApartment com;
        try {
          body(worker, stop);
        } catch (...) {
          record(std::current_exception());
          // Only a request: a body that does not poll the flag runs to its end.
          stop = true;
        }
      };
      threads.push_back(starter ? starter(std::move(run)) : std::thread(std::move(run)));
    }
  } catch (...) {
    record(std::current_exception());
    stop = true;
  }
  for (auto &thread : threads)
    if (thread.joinable()) thread.join();
  if (error) std::rethrow_exception(error);
}
