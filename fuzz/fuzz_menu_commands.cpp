// A command list in export form: only a missing or non-array "menuCommands" fails;
// the list writes, reads back and writes the same again.
#include "commands/commands_list.h"
#include "fuzz_support.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  install_fuzz_config();
  const auto root = parse_input(data, size);
  if (!root || !root->is_object()) return 0;
  CommandsList list;
  try {
    list.read_menu_commands(root->as_object());
  } catch (const std::runtime_error &) {
    return 0;
  }
  const boost::json::object written = list.write_menu_commands();
  CommandsList again;
  again.read_menu_commands(written);
  if (again.size() != list.size()) std::abort();
  check_stable(written, again.write_menu_commands());
  return 0;
}
