// PelorinCL's entry point on Windows: wide arguments and a COM apartment for
// the shell calls of the item parts.
#include "cl/pelorin_cl.h"

#include "core/platform/console.h"
#include "core/platform/win32_text.h"

#include <objbase.h>
#include <windows.h>

int wmain(int argc, wchar_t **argv) {
  // Restores the console's code pages when the run ends.
  platform::ConsoleSession console;
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
    write_error("Error: Failed to initialize COM.\n");
    return 1;
  }
  std::vector<std::u16string> args;
  args.reserve(static_cast<size_t>(argc));
  for (int i = 0; i < argc; ++i)
    args.push_back(platform::from_wide(argv[i]));
  const int code = run_command_line(args);
  CoUninitialize();
  return code;
}
