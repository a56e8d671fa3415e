// What a run of a text command reports to, and asks, its caller.
#pragma once

#include <string>

// The caller owns the runner and keeps it alive for the whole run; a run
// calls it from its own thread and, while it fills its caches, from several
// worker threads at once, so implementations answer without blocking and
// accept concurrent progress reports.
class PelorinRunner {
public:
  // Whether the run must stop; polled between items, parts, folders and
  // blocks of a file being hashed.
  virtual bool aborted() = 0;
  // Full path of the folder being listed or the file being hashed.
  virtual void scanning_folder(const std::u16string &path) = 0;
  // A progress text, such as "Computing checksums...".
  virtual void status(const std::u16string &text) = 0;

protected:
  // Never deleted through the interface.
  ~PelorinRunner() = default;
};
