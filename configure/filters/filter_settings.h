// The values that the file and folder filter widgets edit, as one undo step
// carries them.
#pragma once

#include "core/item_filter.h"

#include <string>

class PelorinCommand;

struct FileFilterSettings {
  bool enabled = false;
  // Empty when no preset is chosen.
  std::u16string preset_uuid;
  ItemFilter filter;

  bool operator==(const FileFilterSettings &other) const = default;
};

struct FolderFilterSettings {
  bool enabled = false;
  ItemFilter filter;

  bool operator==(const FolderFilterSettings &other) const = default;
};

FileFilterSettings file_filter_settings(const PelorinCommand &command);
FolderFilterSettings folder_filter_settings(const PelorinCommand &command);
void apply_filter_settings(PelorinCommand &command, const FileFilterSettings &settings);
void apply_filter_settings(PelorinCommand &command, const FolderFilterSettings &settings);
