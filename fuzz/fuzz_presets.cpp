// The default presets file: an array of presets; a bad preset ends the read with a
// runtime error, and what was read writes back the same.
#include "commands/extensions_preset.h"
#include "fuzz_support.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const auto root = parse_input(data, size);
  if (!root || !root->is_array()) return 0;
  ExtensionsPresets presets;
  try {
    read_presets(presets, root->as_array());
  } catch (const std::runtime_error &) {
  } catch (const std::invalid_argument &) { // the JSON library's type errors
  }
  const boost::json::array written = presets_to_json(presets);
  ExtensionsPresets again;
  read_presets(again, written);
  if (!(again == presets)) std::abort();
  check_stable(written, presets_to_json(again));
  return 0;
}
