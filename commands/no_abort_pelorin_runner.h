// The runner of a run that nobody stops and whose progress nobody watches.
#pragma once

#include "core/pelorin_runner.h"

class NoAbortPelorinRunner final : public PelorinRunner {
public:
  bool aborted() override { return false; }
  void scanning_folder(const std::u16string &) override {}
  void status(const std::u16string &) override {}

  // The process-wide instance; stateless, so any thread may use it.
  static NoAbortPelorinRunner &instance();
};
