// Tracks the DPI of a dialog's window and tells its watchers when it changes.
#include "Libs/DialogSettingsLib/screen_dpi.h"

#include <algorithm>

void ScreenDpi::add_watcher(ScreenDpiWatcher *watcher) {
  watchers_.push_back(watcher);
}

void ScreenDpi::remove_watcher(ScreenDpiWatcher *watcher) {
  const auto it = std::find(watchers_.begin(), watchers_.end(), watcher);
  if (it != watchers_.end()) watchers_.erase(it);
}

void ScreenDpi::update(HWND window, std::uint32_t message_dpi) {
  if (!initialised_) {
    // user32 is always loaded in a process that has windows; taking the entry
    // from the loaded module avoids a library search by bare name.
    if (HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
      // Through void* because FARPROC has no parameters; the entry's real type is known.
      get_dpi_for_window_ = reinterpret_cast<GetDpiForWindowFn>(
          reinterpret_cast<void *>(GetProcAddress(user32, "GetDpiForWindow")));
    }
    if (get_dpi_for_window_ == nullptr) {
      if (HDC screen = GetDC(nullptr)) {
        const int pixels = GetDeviceCaps(screen, LOGPIXELSY);
        if (pixels > 0) dpi_ = static_cast<std::uint32_t>(pixels);
        ReleaseDC(nullptr, screen);
      }
    }
    initialised_ = true;
  }
  if (message_dpi != 0) {
    set_dpi(message_dpi);
  } else if (get_dpi_for_window_ != nullptr) {
    const UINT reported = get_dpi_for_window_(window);
    if (reported != 0) set_dpi(reported);
  }
}

void ScreenDpi::set_dpi(std::uint32_t new_dpi) {
  if (new_dpi == dpi_) return;
  const std::uint32_t old_dpi = dpi_;
  dpi_ = new_dpi;
  // A watcher may remove itself while being told; walk a copy.
  const auto watchers = watchers_;
  for (ScreenDpiWatcher *watcher : watchers)
    watcher->dpi_changed(old_dpi, new_dpi);
}
