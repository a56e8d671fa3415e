// Known folders and module file names through the shell and the loader.
#include "core/platform/known_folders.h"

#include "core/platform/win32_text.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <stdexcept>
#include <vector>

namespace platform {

std::optional<std::u16string> known_folder_path(KnownFolder folder) {
  const KNOWNFOLDERID &id =
      folder == KnownFolder::ProgramData ? FOLDERID_ProgramData : FOLDERID_RoamingAppData;
  PWSTR path = nullptr;
  const HRESULT hr = SHGetKnownFolderPath(id, 0, nullptr, &path);
  std::optional<std::u16string> result;
  if (SUCCEEDED(hr) && path != nullptr && *path != L'\0') result = from_wide(path);
  // The shell allocates the buffer even on some failures; it is ours to free in every case.
  CoTaskMemFree(path);
  return result;
}

std::u16string module_file_name(void *module) {
  HMODULE handle = static_cast<HMODULE>(module);
  if (handle == nullptr) {
    handle = GetModuleHandleW(nullptr);
    if (handle == nullptr) throw std::runtime_error("GetModuleHandleEx failed");
  }
  // GetModuleFileNameW cuts the name at the buffer's end without failing, so grow
  // the buffer until the name fits (long paths reach 32767 units).
  std::vector<wchar_t> buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD length = GetModuleFileNameW(handle, buffer.data(), size);
    if (length == 0) throw std::runtime_error("GetModuleFileName failed");
    if (length < size) return from_wide(buffer.data(), length);
    if (buffer.size() >= 65536) throw std::runtime_error("GetModuleFileName failed");
    buffer.assign(buffer.size() * 2, L'\0');
  }
}

} // namespace platform
