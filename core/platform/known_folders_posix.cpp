// Stand-in known folders: the XDG configuration folders, given as Z: paths.
#include "core/platform/known_folders.h"

#include "core/platform/file_system.h"
#include "core/platform/posix_path.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace platform {

namespace {

// "/a/b/" -> "Z:\a\b": the file system's form, without the trailing
// backslash the folders are promised without.
std::u16string as_z_path(const std::string &posix_path) {
  std::u16string result = windows_path_from_posix(posix_path);
  while (result.size() > 3 && result.back() == u'\\')
    result.pop_back();
  return result;
}

std::optional<std::u16string> absolute_env_folder(const char *name, const char *suffix) {
  const char *value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return as_z_path(std::string(value) + suffix);
}

} // namespace

std::optional<std::u16string> known_folder_path(KnownFolder folder) {
  if (folder == KnownFolder::ProgramData) return as_z_path("/etc/xdg");
  if (auto config = absolute_env_folder("XDG_CONFIG_HOME", "")) return config;
  return absolute_env_folder("HOME", "/.config");
}

std::u16string module_file_name(void *module) {
  if (module != nullptr) throw std::runtime_error("GetModuleFileName failed");
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) throw std::runtime_error("GetModuleFileName failed");
  return as_z_path(exe.string());
}

} // namespace platform
