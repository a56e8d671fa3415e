/*
 * Generates preview text on a worker thread and delivers it on the thread this object lives in.
 * Each run gets a new request number; results come back through queued calls carrying that number
 * and are dropped if a newer request has been made since.
 */
#include "configure/preview_generator.h"

#include "configure/qt_text.h"
#include "core/items_set.h"

#include <QMetaObject>

PreviewGenerator::PreviewGenerator(std::shared_ptr<NVItemsSet> items, QObject *parent)
    : QObject(parent), items_(std::move(items)) {}

PreviewGenerator::~PreviewGenerator() {
  // The thread stops and joins its worker before the command and items go.
  thread_.reset();
}

void PreviewGenerator::set_items(std::shared_ptr<NVItemsSet> items) {
  items_ = std::move(items);
  // This starts no new run. Without a thread yet, regenerate passes the stored items when it
  // creates one.
  if (thread_) thread_->set_items(items_);
}

void PreviewGenerator::set_command(std::shared_ptr<PelorinCommand> command) {
  command_ = std::move(command);
  paused_ = false;
  if (command_) {
    regenerate();
    return;
  }
  // Raising the number makes a result still under way for the previous command out of date, so it
  // cannot fill the cleared preview.
  ++request_counter_;
  if (thread_) thread_->start(nullptr, 0);
  generating_ = false;
  text_.clear();
  Q_EMIT text_ready(text_);
}

void PreviewGenerator::regenerate() {
  if (!command_) return;
  if (!thread_) thread_ = std::make_unique<PelorinThread>(this, items_);
  const std::uint32_t request = ++request_counter_;
  generating_ = true;
  text_.clear();
  Q_EMIT text_updating();
  thread_->start(command_, static_cast<std::int32_t>(request));
}

void PreviewGenerator::on_text_generated(const std::u16string &text, std::int32_t request) {
  // On the runner thread: only the copy is made here.
  QMetaObject::invokeMethod(
      this, [this, text = to_qstring(text), request] { accept_text(text, static_cast<std::uint32_t>(request)); },
      Qt::QueuedConnection);
}

void PreviewGenerator::on_generation_failed(const std::u16string &error, std::int32_t request) {
  QMetaObject::invokeMethod(
      this, [this, text = to_qstring(error), request] { accept_failure(text, static_cast<std::uint32_t>(request)); },
      Qt::QueuedConnection);
}

void PreviewGenerator::accept_text(const QString &text, std::uint32_t request) {
  // If request 4 is running when regenerate raises the counter to 5, the text of 4 is dropped here
  // and generating_ stays true until 5 answers.
  if (request != request_counter_) return;
  generating_ = false;
  text_ = text;
  Q_EMIT text_ready(text_);
}

void PreviewGenerator::accept_failure(const QString &error, std::uint32_t request) {
  if (request != request_counter_) return;
  generating_ = false;
  text_.clear();
  // Receivers get the error first, then an empty text that replaces the earlier preview.
  Q_EMIT generation_failed(error);
  Q_EMIT text_ready(text_);
}
