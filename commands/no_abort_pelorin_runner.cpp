// The process-wide never-aborting runner.
#include "commands/no_abort_pelorin_runner.h"

NoAbortPelorinRunner &NoAbortPelorinRunner::instance() {
  static NoAbortPelorinRunner runner;
  return runner;
}
