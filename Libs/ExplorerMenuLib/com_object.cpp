// The module count and the conversion of escaping exceptions into HRESULTs.
#include "Libs/ExplorerMenuLib/com_object.h"

#include <cstdio>
#include <exception>
#include <new>

namespace {
std::atomic<long> module_count{0};
}

void module_lock() noexcept {
  ++module_count;
}
void module_unlock() noexcept {
  --module_count;
}
long module_lock_count() noexcept {
  return module_count.load();
}

HRESULT hresult_from_caught_exception(const std::source_location &where) noexcept {
  HRESULT code = HRESULT_FROM_WIN32(ERROR_UNHANDLED_EXCEPTION);
  const char *what = "unknown exception";
  try {
    // Rethrows the exception in flight so the handlers below can sort it by type. HResultError
    // must come before std::exception, its indirect base, or its code would be lost.
    throw;
  } catch (const HResultError &e) {
    code = e.code();
    what = e.what();
  } catch (const std::bad_alloc &) {
    code = E_OUTOFMEMORY;
    what = "out of memory";
  } catch (const std::exception &e) {
    what = e.what();
  } catch (...) {
  }
  // One line for a debugger; nothing here may throw.
  char line[512];
  // The text behind `what` is still alive here because the caller's catch block holds the
  // exception. snprintf cuts the line to fit 512 bytes, NUL included.
  std::snprintf(line, sizeof line, "%s(%u): %s: caught exception (hr=0x%08lX): %s\n",
                where.file_name(), static_cast<unsigned>(where.line()), where.function_name(),
                static_cast<unsigned long>(code), what);
  OutputDebugStringA(line);
  return code;
}
