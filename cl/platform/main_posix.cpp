// PelorinCL's entry point on POSIX systems: the arguments' bytes become the
// UTF-16 text the program works in, losslessly (a name that is not UTF-8 stays
// reachable).
#include "cl/pelorin_cl.h"

#include "core/platform/console.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

int main(int argc, char **argv) {
#ifdef __GLIBC__
  // A walk makes each folder's listing and frees it once the folder is
  // placed, and a long text is made in blocks freed as they are written. By
  // default glibc hands a freed top of the heap back to the system, and maps
  // and unmaps large blocks anew, so that each next listing or block faults
  // its pages in again: one fault per page and folder. The run is short, and
  // keeps what it freed for what comes next.
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
  platform::ConsoleSession console;
  std::vector<std::u16string> args;
  args.reserve(static_cast<size_t>(argc));
  for (int i = 0; i < argc; ++i)
    args.push_back(platform::path_text_from_bytes(argv[i]));
  return run_command_line(args);
}
