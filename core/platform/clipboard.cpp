// The choice of backend, the same for both platforms; the system clipboards
// themselves are in clipboard_win32.cpp and clipboard_posix.cpp.
#include "core/platform/clipboard.h"

#include <atomic>

namespace platform {

namespace {
// Atomic: a host swaps it on its GUI thread while a run's thread may copy.
std::atomic<ClipboardBackend *> replaced_backend{nullptr};
} // namespace

ClipboardBackend &clipboard_backend() {
  if (ClipboardBackend *backend = replaced_backend.load()) return *backend;
  return system_clipboard();
}

void set_clipboard_backend(ClipboardBackend *backend) {
  replaced_backend.store(backend);
}

} // namespace platform
