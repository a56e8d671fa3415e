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

  // What a run could not read; its text keeps the empty result it has always
  // written there (an empty checksum, a folder without contents).
  enum class Unread {
    Checksum, // a file that could not be hashed (reason: the system's text)
    Folder,   // a folder that could not be listed
    Name,     // an item whose name cannot be written so that it leads back to it
  };
  // Reported once per failure, from any of the run's threads; the path is
  // the item's full path. The default forgets it.
  virtual void unread(Unread what, const std::u16string &path, const std::string &reason) {}

protected:
  // Never deleted through the interface.
  ~PelorinRunner() = default;
};
