// The stored-commands file: reading never fails other than by its own error, and
// whatever was read can be saved and reads back the same.
#include "commands/json_file.h"
#include "commands/stored_commands.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  install_fuzz_config();
  const auto root = parse_input(data, size);
  if (!root) return 0;
  StoredCommands stored;
  try {
    stored.read_json(*root, u"PLCmds.json");
  } catch (const JsonFileReaderException &) {
    return 0;
  }
  const boost::json::value written = boost::json::parse(stored_commands_text(
      stored.menu_commands, stored.commands_library, stored.extensions_presets));
  StoredCommands again;
  again.read_json(written, u"PLCmds.json");
  check_stable(written,
               boost::json::parse(stored_commands_text(again.menu_commands, again.commands_library,
                                                       again.extensions_presets)));
  return 0;
}
