#include "configure/editor/preview_generator.h"

#include "commands/pelorin_command.h"
#include "configure/app/qt_text.h"
#include "core/items_set.h"

#include <QMetaObject>

#include <functional>
#include <thread>

PreviewGenerator::PreviewGenerator(std::shared_ptr<NVItemsSet> items, QObject *parent)
    : QObject(parent), items_(std::move(items)) {}

PreviewGenerator::~PreviewGenerator() {
  // The thread stops and joins its worker before the command and items go.
  thread_.reset();
}

void PreviewGenerator::set_items(std::shared_ptr<NVItemsSet> items) {
  items_ = std::move(items);
  if (thread_) thread_->set_items(items_);
}

void PreviewGenerator::set_command(std::shared_ptr<PelorinCommand> command) {
  command_ = std::move(command);
  paused_ = false;
  if (command_) {
    regenerate();
    return;
  }
  ++request_counter_;
  if (thread_) thread_->start(nullptr, 0);
  generating_ = false;
  text_.clear();
  error_.clear();
  Q_EMIT text_ready(text_);
}

void PreviewGenerator::regenerate() {
  if (!command_) return;
  if (!thread_) {
    // The thread asks for its worker on the thread that calls start, ours.
    thread_ = std::make_unique<PelorinThread>(this, items_, [this](std::function<void()> loop) {
      return thread_starter_ ? thread_starter_(std::move(loop)) : std::thread(std::move(loop));
    });
  }
  const std::uint32_t request = ++request_counter_;
  generating_ = true;
  text_.clear();
  error_.clear();
  Q_EMIT text_updating();
  // The runner gets a copy made here: the editor goes on changing the
  // command itself while the run reads the copy on its own thread.
  thread_->start(std::make_shared<PelorinCommand>(*command_), static_cast<std::int32_t>(request));
}

// The texts become QStrings here, on the runner thread: for a large selection
// that is a copy of megabytes, which the window's thread need not make.
void PreviewGenerator::on_text_generated(const std::u16string &text, std::int32_t request) {
  hand_over({to_qstring(text), static_cast<std::uint32_t>(request), false});
}

void PreviewGenerator::on_generation_failed(const std::u16string &error, std::int32_t request) {
  hand_over({to_qstring(error), static_cast<std::uint32_t>(request), true});
}

void PreviewGenerator::hand_over(Result result) {
  // On the runner thread. The result waits behind our own lock, and the call
  // queued by name carries nothing, so no data of ours crosses threads
  // through Qt's event queue.
  std::lock_guard<std::mutex> lock(results_mutex_);
  results_.push_back(std::move(result));
  if (results_.size() == 1) QMetaObject::invokeMethod(this, "take_results", Qt::QueuedConnection);
}

void PreviewGenerator::take_results() {
  std::vector<Result> results;
  {
    std::lock_guard<std::mutex> lock(results_mutex_);
    results.swap(results_);
  }
  for (const Result &result : results) {
    if (result.failed)
      accept_failure(result.text, result.request);
    else
      accept_text(result.text, result.request);
  }
}

void PreviewGenerator::accept_text(const QString &text, std::uint32_t request) {
  if (request != request_counter_) return;
  generating_ = false;
  text_ = text;
  Q_EMIT text_ready(text_);
}

void PreviewGenerator::accept_failure(const QString &error, std::uint32_t request) {
  if (request != request_counter_) return;
  generating_ = false;
  text_.clear();
  error_ = error;
  Q_EMIT text_ready(text_);
}
