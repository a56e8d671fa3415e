// Scope-bound owners of what Win32 hands out: kernel handles, registry keys,
// LocalAlloc and CoTaskMemAlloc memory; and the module-file-name read.
#pragma once

#if !defined(_WIN32)
#error "win32_handle.h is for the Win32 side of the platform layer only"
#endif

#include <windows.h>
// After windows.h, which it needs.
#include <objbase.h>

#include <memory>
#include <string>
#include <utility>

#include "core/platform/win32_text.h"

namespace platform {

// Closes a kernel handle; both null and INVALID_HANDLE_VALUE mean none.
struct HandleCloser {
  void operator()(HANDLE handle) const {
    if (handle && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

struct LocalFreer {
  void operator()(void *memory) const { LocalFree(memory); }
};
using UniqueLocalMemory = std::unique_ptr<void, LocalFreer>;

// An open registry key, closed at the end of its scope. The predefined roots
// (HKEY_CURRENT_USER...) are never held by one.
class RegKey {
public:
  RegKey() = default;
  ~RegKey() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  RegKey(const RegKey &) = delete;
  RegKey &operator=(const RegKey &) = delete;

  // For out parameters: closes what is held and returns the slot.
  HKEY *put() noexcept {
    if (key_ != nullptr) RegCloseKey(std::exchange(key_, nullptr));
    return &key_;
  }
  HKEY get() const noexcept { return key_; }

private:
  HKEY key_ = nullptr;
};

// Text that COM or the shell allocated for us, freed however the caller ends.
class CoTaskText {
public:
  CoTaskText() = default;
  explicit CoTaskText(LPWSTR text) noexcept : text_(text) {}
  ~CoTaskText() { CoTaskMemFree(text_); }
  CoTaskText(const CoTaskText &) = delete;
  CoTaskText &operator=(const CoTaskText &) = delete;

  // For out parameters: frees what is held and returns the slot.
  LPWSTR *put() noexcept {
    CoTaskMemFree(std::exchange(text_, nullptr));
    return &text_;
  }
  const wchar_t *get() const noexcept { return text_; }
  std::u16string str() const { return from_wide(text_); }

private:
  LPWSTR text_ = nullptr;
};

// The full path of a loaded module. GetModuleFileNameW cuts the name at the
// buffer's end without failing, so the buffer grows until the name fits (long
// paths reach 32767 units). 0 on success, else the Win32 error (`path` empty).
inline DWORD read_module_file_name(HMODULE module, std::u16string &path) {
  path.clear();
  for (DWORD size = MAX_PATH; size <= 65536; size *= 2) {
    std::wstring buffer(size, L'\0');
    SetLastError(ERROR_SUCCESS);
    const DWORD length = GetModuleFileNameW(module, buffer.data(), size);
    if (length == 0) {
      const DWORD error = GetLastError();
      return error == ERROR_SUCCESS ? ERROR_GEN_FAILURE : error;
    }
    if (length < size) {
      path = from_wide(buffer.data(), length);
      return ERROR_SUCCESS;
    }
  }
  return ERROR_INSUFFICIENT_BUFFER;
}

} // namespace platform
