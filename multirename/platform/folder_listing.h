// The listing of one folder for the rename model: every entry but "." and
// "..", with the fields of the find data that the model keeps.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaly::platform {

struct FolderEntry {
  std::u16string name;
  std::uint32_t attributes = 0;
  std::uint64_t creation_time = 0;   // FILETIME, UTC
  std::uint64_t last_write_time = 0; // FILETIME, UTC
  std::uint64_t size = 0;
};

inline constexpr std::uint32_t attribute_read_only = 0x1;
inline constexpr std::uint32_t attribute_directory = 0x10;

// `folder_path` ends with a backslash. Nothing when the folder cannot be
// listed, also when the listing fails part way; an empty folder gives an
// empty list.
std::optional<std::vector<FolderEntry>> list_folder(const std::u16string &folder_path);

} // namespace tessaly::platform
