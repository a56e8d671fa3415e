// Runner thread: one worker at a time, newer requests stop older runs.
#include "commands/pelorin_thread.h"

#include "core/items_set.h"
#include "core/text_conversion.h"

#include <exception>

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

PelorinThread::PelorinThread(PelorinWatcher *watcher, std::shared_ptr<NVItemsSet> items,
                             ThreadStarter starter)
    : watcher_(watcher), items_(std::move(items)), starter_(std::move(starter)) {}

PelorinThread::~PelorinThread() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    state_ = Stopping;
  }
  if (worker_.joinable()) worker_.join();
  pending_.reset();
  items_.reset();
}

void PelorinThread::start(std::shared_ptr<PelorinCommand> command, std::int32_t request) {
  std::exception_ptr start_failure;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const bool has_command = command != nullptr;
    pending_ = std::move(command);
    pending_request_ = request;
    switch (state_.load()) {
    case Idle:
      if (worker_.joinable()) worker_.join(); // finished already: it set Idle on its way out
      try {
        std::function<void()> loop = [this] { worker_loop(); };
        worker_ = starter_ ? starter_(std::move(loop)) : std::thread(std::move(loop));
        state_ = Running;
      } catch (...) {
        // Nothing will run this request; say so rather than stay silent.
        pending_.reset();
        if (has_command) start_failure = std::current_exception();
      }
      break;
    case Running:
      state_ = Restart;
      break;
    default:
      break;
    }
  }
  if (start_failure && watcher_ != nullptr)
    watcher_->on_generation_failed(error_text(start_failure), request);
}

void PelorinThread::set_items(std::shared_ptr<NVItemsSet> items) {
  std::lock_guard<std::mutex> lock(mutex_);
  items_ = std::move(items);
}

bool PelorinThread::is_running() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_ == Running;
}

bool PelorinThread::aborted() {
  return state_.load() != Running;
}

void PelorinThread::scanning_folder(const std::u16string &path) {
  if (watcher_ != nullptr) watcher_->on_scanning_folder(path);
}

void PelorinThread::status(const std::u16string &text) {
  if (watcher_ != nullptr) watcher_->on_status(text);
}

bool PelorinThread::take_pending(std::int32_t &request, std::shared_ptr<NVItemsSet> &items) {
  std::lock_guard<std::mutex> lock(mutex_);
  request = pending_request_;
  items = items_;
  if (pending_ && state_ != Stopping) {
    try {
      current_ = *pending_;
    } catch (...) {
      // The request is reported as failed by the caller; it is not tried again.
      pending_.reset();
      state_ = Idle;
      throw;
    }
    pending_.reset();
    state_ = Running;
    return true;
  }
  state_ = Idle;
  return false;
}

void PelorinThread::worker_loop() {
  for (;;) {
    bool have_request = false;
    std::int32_t request = 0;
    std::shared_ptr<NVItemsSet> items;
    try {
      // The request number is taken under the mutex: after a failure here the
      // worker must not lock again, since start() may be joining it.
      have_request = take_pending(request, items);
    } catch (...) {
      const std::exception_ptr failure = std::current_exception();
      if (watcher_ != nullptr) {
        try {
          watcher_->on_generation_failed(error_text(failure), request);
        } catch (...) {
        }
      }
      return;
    }
    if (!have_request) return;
    if (!items) items = std::make_shared<NVItemsSet>();

    std::u16string text;
    std::exception_ptr failure;
    try {
      text = current_.generate_text(*items, *this);
    } catch (...) {
      failure = std::current_exception();
    }
    // A stopped run is replaced by a newer request (or a cancel): it reports nothing.
    if (aborted() || watcher_ == nullptr) continue;
    try {
      if (failure)
        watcher_->on_generation_failed(error_text(failure), request);
      else
        watcher_->on_text_generated(text, request);
    } catch (...) {
      // A watcher's own failure must not end the worker.
    }
  }
}
