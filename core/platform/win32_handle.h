// Scope-bound owners of Win32 handles and of memory the system allocated with LocalAlloc.
#pragma once

#if !defined(_WIN32)
#error "win32_handle.h is for the Win32 side of the platform layer only"
#endif

#include <windows.h>

#include <memory>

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

} // namespace platform
