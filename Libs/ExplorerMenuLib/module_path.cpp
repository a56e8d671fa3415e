// Module file paths without the 260-character limit.
#include "Libs/ExplorerMenuLib/module_path.h"

#include "core/platform/win32_handle.h"

HRESULT module_file_path(HMODULE module, std::u16string &path) {
  const DWORD error = platform::read_module_file_name(module, path);
  return error == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(error);
}
