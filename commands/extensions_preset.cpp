// Extension presets: JSON form, lookup and re-application to commands.
#include "commands/extensions_preset.h"

#include "commands/commands_list.h"
#include "commands/pelorin_command.h"
#include "core/case_conversion.h"
#include "core/item_part_json.h"
#include "core/platform/guid.h"

// Holds named extension lists and carries them into the commands that refer to them by uuid. Both
// constructors and set_extensions lower-case the extensions, so equality, the JSON form and the
// filters built from them see one spelling. Commands hold a copy of the filter, not a reference to
// the preset, so after presets change sync_preset_filters has to run for the commands to follow.
ExtensionsPreset::ExtensionsPreset(std::u16string uuid, std::u16string name,
                                   std::u16string extensions)
    : uuid_(std::move(uuid)), name_(std::move(name)), extensions_(to_lower(extensions)) {}

ExtensionsPreset::ExtensionsPreset(const boost::json::object &json) {
  using item_part_json::as_text;
  using item_part_json::required;
  uuid_ = as_text(required(json, "uuid"));
  name_ = as_text(required(json, "name"));
  extensions_ = to_lower(as_text(required(json, "extensions")));
}

boost::json::object ExtensionsPreset::to_json() const {
  using item_part_json::text_value;
  boost::json::object json;
  json["uuid"] = text_value(uuid_);
  json["name"] = text_value(name_);
  json["extensions"] = text_value(extensions_);
  return json;
}

void ExtensionsPreset::set_extensions(std::u16string extensions) {
  extensions_ = to_lower(extensions);
}

std::u16string new_preset_uuid() {
  return platform::new_guid_text();
}

void read_presets(ExtensionsPresets &presets, const boost::json::array &array) {
  // An exception from a preset object leaves the presets read before it in the list.
  presets.clear();
  for (const auto &element : array)
    if (element.is_object()) presets.emplace_back(element.as_object());
}

boost::json::array presets_to_json(const ExtensionsPresets &presets) {
  boost::json::array array;
  array.reserve(presets.size());
  for (const auto &preset : presets)
    array.emplace_back(preset.to_json());
  return array;
}

ExtensionsPreset *find_preset(ExtensionsPresets &presets, const std::u16string &uuid) {
  // Dropping const is sound because the caller passed in a list it may change.
  return const_cast<ExtensionsPreset *>(
      find_preset(static_cast<const ExtensionsPresets &>(presets), uuid));
}

const ExtensionsPreset *find_preset(const ExtensionsPresets &presets, const std::u16string &uuid) {
  // Without this test, a preset with an empty uuid would be found for an empty search.
  if (uuid.empty()) return nullptr;
  // The pointer goes into the vector, so adding or removing presets can leave it dangling.
  for (const auto &preset : presets)
    if (preset.uuid() == uuid) return &preset;
  return nullptr;
}

void sync_preset_filters(CommandsList &commands, const ExtensionsPresets &presets) {
  for (const auto &entry : commands) {
    if (entry->command_type() != NVCommandBase::Pelorin) continue;
    auto *command = dynamic_cast<PelorinCommand *>(entry.get());
    // A command without a preset link has a filter of its own, which must stay untouched.
    if (command == nullptr || command->file_filter_preset_uuid().empty()) continue;
    if (const auto *preset = find_preset(presets, command->file_filter_preset_uuid())) {
      const ItemFilter filter(ItemFilter::FilterMode::Extensions, ItemFilter::FilterAction::Include,
                              preset->extensions());
      // The enabled state is handed back unchanged: a switched-off filter gets the new extensions
      // but stays off.
      command->set_file_filter(command->file_filter_enabled(), command->file_filter_preset_uuid(),
                               filter);
    } else {
      // The empty uuid cuts the link, so later calls pass over this command even if a preset with
      // the old uuid returns.
      command->set_file_filter(command->file_filter_enabled(), {}, command->file_filter());
    }
  }
}
