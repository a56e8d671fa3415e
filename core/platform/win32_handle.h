// Scope-bound owners of what Win32 hands out: kernel handles, find handles,
// registry keys, LocalAlloc and CoTaskMemAlloc memory; and the module-file-name read.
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

// CreateFile, CreateNamedPipe and their kin fail with INVALID_HANDLE_VALUE,
// not null; the owner keeps null for "none", so that it tests false either way.
inline UniqueHandle own_file_handle(HANDLE handle) noexcept {
  return UniqueHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

// Closes now and tells whether the close succeeded: for a file just written it
// may be the first to report that the data did not reach the disk.
inline bool close_checked(UniqueHandle &handle) noexcept {
  HANDLE held = handle.release();
  return held == nullptr || held == INVALID_HANDLE_VALUE || CloseHandle(held) != 0;
}

// A FindFirstFile search: closed by FindClose, failed as INVALID_HANDLE_VALUE.
struct FindCloser {
  void operator()(HANDLE handle) const { FindClose(handle); }
};
using UniqueFindHandle = std::unique_ptr<void, FindCloser>;

inline UniqueFindHandle own_find_handle(HANDLE handle) noexcept {
  return UniqueFindHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

struct LocalFreer {
  void operator()(void *memory) const { LocalFree(memory); }
};
using UniqueLocalMemory = std::unique_ptr<void, LocalFreer>;

// Memory of CoTaskMemAlloc's that is not text: item id lists and the like.
struct CoTaskFreer {
  void operator()(void *memory) const { CoTaskMemFree(memory); }
};
template <class T> using UniqueCoTaskMemory = std::unique_ptr<T, CoTaskFreer>;

// An open registry key, closed at the end of its scope. The predefined roots
// (HKEY_CURRENT_USER...) are never held by one.
class RegKey {
public:
  RegKey() = default;
  ~RegKey() { reset(); }
  RegKey(const RegKey &) = delete;
  RegKey &operator=(const RegKey &) = delete;

  // For out parameters: closes what is held and returns the slot.
  HKEY *put() noexcept {
    reset();
    return &key_;
  }
  // Closes the key now, as before deleting the tree it belongs to.
  void reset() noexcept {
    if (key_ != nullptr) RegCloseKey(std::exchange(key_, nullptr));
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
