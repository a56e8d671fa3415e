// Tracks the DPI of a dialog's window and tells its watchers when it changes.
#pragma once

#include <cstdint>
#include <vector>

#include <windows.h>

class ScreenDpi {
public:
  class ScreenDpiWatcher {
  public:
    virtual void dpi_changed(std::uint32_t old_dpi, std::uint32_t new_dpi) = 0;

  protected:
    ~ScreenDpiWatcher() = default;
  };

  ScreenDpi() = default;
  ScreenDpi(const ScreenDpi &) = delete;
  ScreenDpi &operator=(const ScreenDpi &) = delete;
  ~ScreenDpi() = default;

  std::uint32_t dpi() const { return dpi_; }
  void add_watcher(ScreenDpiWatcher *watcher);
  void remove_watcher(ScreenDpiWatcher *watcher);

  // Called with the dialog's own window on WM_DPICHANGED. `message_dpi` is the
  // DPI the message carries (0 when unknown): it is the documented new DPI of
  // the window and wins over what GetDpiForWindow answers at that moment.
  void update(HWND window, std::uint32_t message_dpi = 0);

private:
  void set_dpi(std::uint32_t new_dpi);

  using GetDpiForWindowFn = UINT(WINAPI *)(HWND);

  std::uint32_t dpi_ = 96;
  std::vector<ScreenDpiWatcher *> watchers_;
  bool initialised_ = false;
  GetDpiForWindowFn get_dpi_for_window_ = nullptr;
};
