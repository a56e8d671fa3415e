// Gallery loader.
#include "commands/gallery.h"

#include "commands/json_file.h"
#include "commands/nv_config.h"
#include "commands/pelorin_command.h"
#include "core/item_part_json.h"
#include "core/long_path.h"

#include <stdexcept>

namespace {

// Loads ready-made commands with their category and description from a JSON file. load_gallery
// finds and parses the file, then read_gallery checks its shape and builds one PelorinCommand per
// element. Category and description may be missing and are then empty, while errors in the content
// come out as JsonFileReaderException with the file's path.
std::u16string optional_text(const boost::json::object &object, std::string_view key) {
  const auto *value = object.if_contains(key);
  return value != nullptr ? item_part_json::as_text(*value) : std::u16string();
}

} // namespace

void load_gallery(std::vector<GalleryCommand> &gallery) {
  gallery.clear();
  const std::u16string path = NVConfig::global().path_of(NVConfig::Gallery);
  // Tested here because read_json_file would report an absent file as a Read Error, not as a
  // Missing File.
  if (!path_exists(path)) throw JsonFileReaderException(path, JsonFileReaderException::MissingFile);
  read_gallery(read_json_file(path), path, gallery);
}

void read_gallery(const boost::json::value &root, const std::u16string &path,
                  std::vector<GalleryCommand> &gallery) {
  // Cleared again for callers that come here directly with parsed content.
  gallery.clear();
  if (!root.is_object())
    throw JsonFileReaderException(path, JsonFileReaderException::InvalidData,
                                  "Root element is not a JSON object");
  // The plain runtime errors thrown inside, and those of the command's constructor, leave as
  // Invalid Data with the path.
  as_invalid_data(path, [&] {
    const auto *commands = root.as_object().if_contains("galleryCommands");
    if (commands == nullptr) throw std::runtime_error("JSON value missing: galleryCommands");
    if (!commands->is_array()) throw std::runtime_error("JSON value not an array: galleryCommands");
    for (const auto &element : commands->as_array()) {
      if (!element.is_object())
        throw std::runtime_error("Element in JSON array 'galleryCommands' is not an object");
      const auto &object = element.as_object();
      // No handler surrounds a single element, unlike in CommandsList::read_array, so the first
      // failure ends the loop.
      auto command = std::make_shared<PelorinCommand>(object);
      std::u16string description = optional_text(object, "description");
      std::u16string category = optional_text(object, "category");
      // Added only after the command and both texts were read, so a failing element leaves no
      // half-filled entry.
      gallery.push_back({std::move(command), std::move(category), std::move(description)});
    }
  });
}
