// The gallery file: only its own error type, and every entry read can be written.
#include "commands/gallery.h"
#include "commands/json_file.h"
#include "commands/pelorin_command.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  install_fuzz_config();
  const auto root = parse_input(data, size);
  if (!root) return 0;
  std::vector<GalleryCommand> gallery;
  try {
    read_gallery(*root, u"PLGallery.json", gallery);
  } catch (const JsonFileReaderException &) {
  }
  for (const auto &entry : gallery) {
    const boost::json::object written = entry.command->to_json();
    check_stable(written, PelorinCommand(written).to_json());
  }
  return 0;
}
