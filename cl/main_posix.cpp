// PelorinCL's entry point on POSIX systems: the UTF-8 arguments become the
// UTF-16 text the program works in.
#include "cl/pelorin_cl.h"

#include "core/platform/console.h"
#include "core/text_conversion.h"

int main(int argc, char **argv) {
  platform::ConsoleSession console;
  std::vector<std::u16string> args;
  args.reserve(static_cast<size_t>(argc));
  for (int i = 0; i < argc; ++i)
    args.push_back(utf8_decode(argv[i]));
  return run_command_line(args);
}
