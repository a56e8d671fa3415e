// Module file paths without the 260-character limit.
#include "Libs/ExplorerMenuLib/module_path.h"

HRESULT module_file_path(HMODULE module, std::u16string &path) {
  path.clear();
  // Long-path names go up to 32767 characters; one more doubling covers the NUL.
  for (DWORD size = MAX_PATH; size <= 65536; size *= 2) {
    std::wstring buffer(size, L'\0');
    SetLastError(ERROR_SUCCESS);
    const DWORD length = GetModuleFileNameW(module, buffer.data(), size);
    if (length == 0) {
      const DWORD error = GetLastError();
      return error == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(error);
    }
    if (length < size) {
      path.assign(reinterpret_cast<const char16_t *>(buffer.data()), length);
      return S_OK;
    }
  }
  return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
}
