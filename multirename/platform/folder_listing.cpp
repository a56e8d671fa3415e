// The folder listing through the core's file-system service, in both builds.
#include "multirename/platform/folder_listing.h"

#include "core/long_path.h"
#include "core/platform/file_system.h"

namespace tessaly::platform {

std::optional<std::vector<FolderEntry>> list_folder(const std::u16string &folder_path) {
  const std::u16string long_path = add_long_path_prefix(folder_path);
  auto listed = ::platform::list_directory(long_path);
  if (!listed) return std::nullopt;
  std::vector<FolderEntry> entries;
  entries.reserve(listed->size());
  for (auto &found : *listed) {
    // The model keeps every entry's times and size: those the stand-in's
    // listing left out are read here. An entry removed since it was listed is
    // left out.
    if (!found.attributes_known) {
      const auto data = ::platform::read_attributes(long_path + found.name);
      if (!data) continue;
      found.data = *data;
    }
    FolderEntry entry;
    entry.name = std::move(found.name);
    entry.attributes = found.data.attributes;
    entry.creation_time = found.data.creation_time;
    entry.last_write_time = found.data.last_write_time;
    entry.size = (std::uint64_t(found.data.size_high) << 32) | found.data.size_low;
    entries.push_back(std::move(entry));
  }
  return entries;
}

} // namespace tessaly::platform
