// Where the system keeps its per-user and machine-wide data, and the file of a loaded module.
#pragma once

#include <optional>
#include <string>

namespace platform {

enum class KnownFolder {
  // The user's roaming application data (per-user settings and commands).
  RoamingAppData,
  // The machine-wide application data (defaults shared by every user).
  ProgramData,
};

// The folder's path without a trailing backslash, or nothing when the system
// cannot give it (or gives an empty path).
std::optional<std::u16string> known_folder_path(KnownFolder folder);

// The full path of a loaded module's file, of any length. An empty handle
// means the program file of the process. Throws std::runtime_error with
// "GetModuleHandleEx failed" or "GetModuleFileName failed".
std::u16string module_file_name(void *module);

} // namespace platform
