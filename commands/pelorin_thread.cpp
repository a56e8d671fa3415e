// Runner thread: one worker at a time, newer requests stop older runs.
#include "commands/pelorin_thread.h"

#include "core/items_set.h"
#include "core/platform/property_system.h"
#include "core/text_conversion.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <shared_mutex>
#include <thread>

namespace {

std::u16string error_text(const std::exception_ptr &error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception &e) {
    return utf8_to_wstring(e.what());
  } catch (...) {
    return u"An error occurred running the command.";
  }
}

} // namespace

struct PelorinThread::Shared final : PelorinRunner {
  Shared(PelorinWatcher *watcher_, std::shared_ptr<NVItemsSet> items_, ThreadStarter starter_)
      : watcher(watcher_), items(std::move(items_)), starter(std::move(starter_)) {}

  bool aborted() override { return state.load() != Running; }
  void scanning_folder(const std::u16string &path) override {
    notify([&](PelorinWatcher &w) { w.on_scanning_folder(path); });
  }
  void status(const std::u16string &text) override {
    notify([&](PelorinWatcher &w) { w.on_status(text); });
  }

  // Calls the watcher unless it was let go; the cache workers call in
  // concurrently, so they share the lock that abandon() takes alone.
  template <class Call> void notify(const Call &call) {
    std::shared_lock<std::shared_mutex> lock(watcher_lock);
    if (watcher != nullptr) call(*watcher);
  }

  // Takes the pending request into the current command; request is its
  // number and run_items the set it runs over.
  bool take_pending(std::int32_t &request, std::shared_ptr<NVItemsSet> &run_items);
  void worker_loop();

  PelorinWatcher *watcher;
  std::shared_mutex watcher_lock;
  std::shared_ptr<NVItemsSet> items; // under mutex: the set of the next run
  ThreadStarter starter;
  std::mutex mutex; // guards every state change, the pending request and the worker object
  std::atomic<int> state{Idle};
  std::thread worker;
  PelorinCommand current;
  std::shared_ptr<PelorinCommand> pending;
  std::int32_t pending_request = 0;
};

PelorinThread::PelorinThread(PelorinWatcher *watcher, std::shared_ptr<NVItemsSet> items,
                             ThreadStarter starter)
    : shared_(std::make_shared<Shared>(watcher, std::move(items), std::move(starter))) {}

PelorinThread::~PelorinThread() {
  std::thread worker;
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->state = Stopping;
    worker = std::move(shared_->worker);
  }
  if (worker.joinable()) worker.join();
}

void PelorinThread::abandon() {
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->state = Stopping;
    shared_->pending.reset();
    // The worker holds the shared state; it frees it, and itself, when it ends.
    if (shared_->worker.joinable()) shared_->worker.detach();
  }
  std::unique_lock<std::shared_mutex> lock(shared_->watcher_lock);
  shared_->watcher = nullptr;
}

void PelorinThread::start(std::shared_ptr<PelorinCommand> command, std::int32_t request) {
  Shared &shared = *shared_;
  std::exception_ptr start_failure;
  {
    std::lock_guard<std::mutex> lock(shared.mutex);
    const bool has_command = command != nullptr;
    if (shared.state == Stopping) return; // abandoned: nothing runs any more
    shared.pending = std::move(command);
    shared.pending_request = request;
    switch (shared.state.load()) {
    case Idle:
      if (shared.worker.joinable()) shared.worker.join(); // finished: it set Idle on its way out
      try {
        std::function<void()> loop = [owner = shared_] { owner->worker_loop(); };
        shared.worker =
            shared.starter ? shared.starter(std::move(loop)) : std::thread(std::move(loop));
        shared.state = Running;
      } catch (...) {
        // Nothing will run this request; say so rather than stay silent.
        shared.pending.reset();
        if (has_command) start_failure = std::current_exception();
      }
      break;
    case Running:
      shared.state = Restart;
      break;
    default:
      break;
    }
  }
  if (start_failure)
    shared.notify(
        [&](PelorinWatcher &w) { w.on_generation_failed(error_text(start_failure), request); });
}

void PelorinThread::set_items(std::shared_ptr<NVItemsSet> items) {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  shared_->items = std::move(items);
}

bool PelorinThread::is_running() const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  return shared_->state == Running;
}

bool PelorinThread::aborted() {
  return shared_->aborted();
}

void PelorinThread::scanning_folder(const std::u16string &path) {
  shared_->scanning_folder(path);
}

void PelorinThread::status(const std::u16string &text) {
  shared_->status(text);
}

bool PelorinThread::Shared::take_pending(std::int32_t &request,
                                         std::shared_ptr<NVItemsSet> &run_items) {
  std::lock_guard<std::mutex> lock(mutex);
  request = pending_request;
  run_items = items;
  if (pending && state != Stopping) {
    try {
      current = *pending;
    } catch (...) {
      // The request is reported as failed by the caller; it is not tried again.
      pending.reset();
      state = Idle;
      throw;
    }
    pending.reset();
    state = Running;
    return true;
  }
  state = Idle;
  return false;
}

void PelorinThread::Shared::worker_loop() {
  // The property parts reach the shell's property system from this thread
  // and from the run's cache workers; none may rely on another thread's
  // apartment, which a host such as the console program does not have.
  const platform::ComApartment com;
  for (;;) {
    bool have_request = false;
    std::int32_t request = 0;
    std::shared_ptr<NVItemsSet> run_items;
    try {
      // The request number is taken under the mutex: after a failure here the
      // worker must not lock again, since start() may be joining it.
      have_request = take_pending(request, run_items);
    } catch (...) {
      const std::exception_ptr failure = std::current_exception();
      try {
        notify([&](PelorinWatcher &w) { w.on_generation_failed(error_text(failure), request); });
      } catch (...) {
      }
      return;
    }
    if (!have_request) return;
    if (!run_items) run_items = std::make_shared<NVItemsSet>();

    std::u16string text;
    std::exception_ptr failure;
    try {
      text = current.generate_text(*run_items, *this);
    } catch (...) {
      failure = std::current_exception();
    }
    // A stopped run is replaced by a newer request (or a cancel): it reports nothing.
    if (aborted()) continue;
    try {
      notify([&](PelorinWatcher &w) {
        if (failure)
          w.on_generation_failed(error_text(failure), request);
        else
          w.on_text_generated(text, request);
      });
    } catch (...) {
      // A watcher's own failure must not end the worker.
    }
  }
}
