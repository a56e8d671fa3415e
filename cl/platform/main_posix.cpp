// PelorinCL's entry point on POSIX systems: the arguments' bytes become the
// UTF-16 text the program works in, losslessly (a name that is not UTF-8 stays
// reachable).
#include "cl/pelorin_cl.h"

#include "core/platform/console.h"

int main(int argc, char **argv) {
  platform::ConsoleSession console;
  std::vector<std::u16string> args;
  args.reserve(static_cast<size_t>(argc));
  for (int i = 0; i < argc; ++i)
    args.push_back(platform::path_text_from_bytes(argv[i]));
  return run_command_line(args);
}
