// The full file path of a loaded module, however long its folder is.
#pragma once

#include <windows.h>

#include <string>

// Reads GetModuleFileNameW with a buffer that grows until the path fits. On
// failure returns the HRESULT of the error and leaves `path` empty.
HRESULT module_file_path(HMODULE module, std::u16string &path);
