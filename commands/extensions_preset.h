// Named extension lists that stored text commands use as their file filter.
#pragma once

#include <boost/json.hpp>

#include <string>
#include <vector>

class CommandsList;

class ExtensionsPreset {
public:
  // The extensions are kept in lower case.
  ExtensionsPreset(std::u16string uuid, std::u16string name, std::u16string extensions);
  // Reads "uuid", "name" and "extensions", all required.
  explicit ExtensionsPreset(const boost::json::object &json);

  boost::json::object to_json() const;
  bool operator==(const ExtensionsPreset &other) const = default;

  const std::u16string &uuid() const { return uuid_; }
  const std::u16string &name() const { return name_; }
  const std::u16string &extensions() const { return extensions_; }
  void set_name(std::u16string name) { name_ = std::move(name); }
  void set_extensions(std::u16string extensions);

private:
  std::u16string uuid_;
  std::u16string name_;
  std::u16string extensions_;
};

using ExtensionsPresets = std::vector<ExtensionsPreset>;

// A new preset id: a GUID as 36 lower-case characters without braces. Throws
// when no GUID can be made.
std::u16string new_preset_uuid();

// Clears the list and reads every object element; an element that is not an
// object is skipped, an invalid preset object ends the read with its error.
void read_presets(ExtensionsPresets &presets, const boost::json::array &array);
boost::json::array presets_to_json(const ExtensionsPresets &presets);
// The first preset with that uuid; null for an empty uuid.
ExtensionsPreset *find_preset(ExtensionsPresets &presets, const std::u16string &uuid);
const ExtensionsPreset *find_preset(const ExtensionsPresets &presets, const std::u16string &uuid);

// Rewrites the file filter of every stored text command that names a preset
// from that preset (include, extensions mode); a command whose preset is gone
// loses the link and keeps its filter.
void sync_preset_filters(CommandsList &commands, const ExtensionsPresets &presets);
