// Known folders and module file names through the shell and the loader.
#include "core/platform/known_folders.h"

#include "core/platform/win32_handle.h"
#include "core/platform/win32_text.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <stdexcept>

namespace platform {

std::optional<std::u16string> known_folder_path(KnownFolder folder) {
  const KNOWNFOLDERID &id =
      folder == KnownFolder::ProgramData ? FOLDERID_ProgramData : FOLDERID_RoamingAppData;
  // The shell allocates the buffer even on some failures; it is ours to free in every case.
  CoTaskText path;
  const HRESULT hr = SHGetKnownFolderPath(id, 0, nullptr, path.put());
  std::optional<std::u16string> result;
  if (SUCCEEDED(hr) && path.get() != nullptr && *path.get() != L'\0') result = path.str();
  // The shell gives a redirected folder as its registry value spells it, forward
  // slashes too; the long-path form every file call here uses takes only backslashes.
  if (result) std::replace(result->begin(), result->end(), u'/', u'\\');
  return result;
}

std::u16string module_file_name(void *module) {
  HMODULE handle = static_cast<HMODULE>(module);
  if (handle == nullptr) {
    handle = GetModuleHandleW(nullptr);
    if (handle == nullptr) throw std::runtime_error("GetModuleHandleEx failed");
  }
  std::u16string path;
  if (read_module_file_name(handle, path) != ERROR_SUCCESS)
    throw std::runtime_error("GetModuleFileName failed");
  return path;
}

} // namespace platform
