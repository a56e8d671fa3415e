// The live preview: runs the shown command over the window's items on a
// runner thread whenever it changes; only the newest request's text counts.
#pragma once

#include "commands/pelorin_thread.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class NVItemsSet;
class PelorinCommand;

class PreviewGenerator : public QObject, public PelorinWatcher {
  Q_OBJECT

public:
  PreviewGenerator(std::shared_ptr<NVItemsSet> items, QObject *parent);
  ~PreviewGenerator() override;

  // Starts a preview of the command; an empty command empties the preview.
  void set_command(std::shared_ptr<PelorinCommand> command);
  // The items of the next runs. A run under way keeps the set it started with.
  void set_items(std::shared_ptr<NVItemsSet> items);
  void regenerate();
  void pause() { paused_ = true; }
  bool is_paused() const { return paused_; }
  void clear_paused() { paused_ = false; }
  // From the start of a request until its text has been accepted.
  bool is_generating() const { return generating_; }
  const QString &text() const { return text_; }
  // The newest request's error, when it failed instead of making a text;
  // empty otherwise.
  const QString &error() const { return error_; }
  std::uint32_t request_count() const { return request_counter_; }
  // Whether the runner's worker is busy with a request now.
  bool is_runner_busy() const { return thread_ && thread_->is_running(); }
  // What starts the runner's worker thread (std::thread when empty), from
  // the next start of a worker on: a seam for tests to make a run fail.
  void set_thread_starter(ThreadStarter starter) { thread_starter_ = std::move(starter); }

  void on_text_generated(const std::u16string &text, std::int32_t request) override;
  void on_generation_failed(const std::u16string &error, std::int32_t request) override;

Q_SIGNALS:
  void text_updating();
  void text_ready(const QString &text);

private Q_SLOTS:
  // On this object's thread: takes what the runner thread handed over.
  void take_results();

private:
  struct Result {
    QString text; // the text, or the error when failed
    std::uint32_t request;
    bool failed;
  };
  void hand_over(Result result);
  void accept_text(const QString &text, std::uint32_t request);
  void accept_failure(const QString &error, std::uint32_t request);

  std::shared_ptr<NVItemsSet> items_;
  std::shared_ptr<PelorinCommand> command_;
  std::unique_ptr<PelorinThread> thread_;
  ThreadStarter thread_starter_;
  QString text_;
  QString error_;
  bool paused_ = false;
  bool generating_ = false;
  std::uint32_t request_counter_ = 0;
  // Results of the runner thread, waiting for take_results.
  std::mutex results_mutex_;
  std::vector<Result> results_;
};
