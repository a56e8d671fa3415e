// Wine announces itself through an export of its ntdll.
#include "core/platform/wine.h"

#include <windows.h>

namespace platform {

bool running_under_wine() {
  // ntdll is mapped into every process, so this loads nothing.
  static const bool wine = [] {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
  }();
  return wine;
}

} // namespace platform
