// Runs stored text commands over one selection on a thread of its own; the latest request wins.
#pragma once

#include "commands/parallel_work.h"
#include "commands/pelorin_command.h"
#include "core/pelorin_runner.h"

#include <cstdint>
#include <memory>
#include <string>

class NVItemsSet;

// Receives a runner thread's results, on the thread's own threads: hand them
// to your own thread, don't block, and never destroy or abandon the
// PelorinThread from a callback.
class PelorinWatcher {
public:
  // A run finished without being stopped.
  virtual void on_text_generated(const std::u16string &text, std::int32_t request) = 0;
  // The run's progress.
  virtual void on_scanning_folder(const std::u16string &path) {}
  virtual void on_status(const std::u16string &text) {}
  // A run that was not stopped ended with an error instead of a text (a part
  // or the folder expansion threw, or a thread could not be started): the
  // error's text. Every request that is not replaced or cancelled ends in
  // exactly one of on_text_generated and on_generation_failed.
  virtual void on_generation_failed(const std::u16string &error, std::int32_t request) {}

protected:
  ~PelorinWatcher() = default;
};

// The worker runs inside a COM apartment of its own, so that the parts that
// read shell properties work in any host.
class PelorinThread final : public PelorinRunner {
public:
  enum State : int { Idle = 0, Running = 1, Restart = 2, Stopping = 3 };

  // The watcher must outlive the thread object. The starter makes the
  // worker thread (std::thread when empty).
  PelorinThread(PelorinWatcher *watcher, std::shared_ptr<NVItemsSet> items,
                ThreadStarter starter = {});
  // Stops the run under way (it delivers nothing) and joins the worker,
  // unless abandon() let it go.
  ~PelorinThread();
  PelorinThread(const PelorinThread &) = delete;
  PelorinThread &operator=(const PelorinThread &) = delete;

  // Submits a request: a copy of the command is run over the items with the
  // request number. A run under way stops and the newest request follows
  // it; an empty command only stops (a cancel). When no worker thread can
  // be started the watcher hears on_generation_failed for the request.
  void start(std::shared_ptr<PelorinCommand> command, std::int32_t request);
  // The items of the requests that start from now on; a run under way keeps
  // the set it started with, so a caller may hand over a new set at any time
  // instead of refilling the one a run is reading.
  void set_items(std::shared_ptr<NVItemsSet> items);
  bool is_running() const;

  // Stops the run under way without waiting for it to notice: a worker stuck
  // in the file system (an unreachable share) finishes on its own, keeping
  // the items set and its copy of the command until then, and frees them
  // when it ends. Nothing reaches the watcher once this returns; a callback
  // under way is waited for, which is why watchers keep theirs short. For
  // owners that must never block, such as a dialog on File Explorer's
  // thread. The items set must not change afterwards; later requests are
  // ignored.
  void abandon();

  // PelorinRunner: true whenever the state is not Running.
  bool aborted() override;
  void scanning_folder(const std::u16string &path) override;
  void status(const std::u16string &text) override;

private:
  // Everything the worker touches, owned jointly by this object and the
  // worker, so that an abandoned worker never reaches a destroyed owner.
  struct Shared;
  std::shared_ptr<Shared> shared_;
};
