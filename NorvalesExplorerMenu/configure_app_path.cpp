// Where the extension finds the configuration program.
#include "NorvalesExplorerMenu/pipe_client.h"

#include "core/platform/win32_text.h"
#include "core/text_conversion.h"
#include "core/win_error.h"

std::u16string default_configure_app_path() {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                              GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&default_configure_app_path), &module))
    throw WinLastErrorException("GetModuleHandleEx");
  wchar_t buffer[32768];
  const DWORD length = GetModuleFileNameW(module, buffer, 32768);
  if (length == 0 || length >= 32768) throw WinLastErrorException("GetModuleFileName");
  std::u16string path = platform::from_wide(buffer);
  path.erase(path.rfind(u'\\') + 1);
  return path + configure_app_file_name;
}
