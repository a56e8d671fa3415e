// Resizing, size grip and small icon of the Multi Rename dialog.
#include "Tessaly/dialog_layout.h"

#include <commctrl.h>

#include <algorithm>

#include "Libs/DialogSettingsLib/registry.h"

namespace tessaly {

namespace {

// Keeps a resizable dialog in shape by recording, in 96-DPI units, how far its registered controls
// lie from a reference point, and turning those distances back into pixels for a new client size.
// set_dialog has to come before add_control, because controls are looked up in that dialog, and
// the anchors must exist before relayout or load_size walks them. The window size goes through the
// registry in the same units. The size grip and the small icon ask the shared ScreenDpi for the
// DPI when used, so after a change of size or DPI the caller has to run update and fetch the icon
// again.
std::uint32_t usable(std::uint32_t dpi) {
  return dpi == 0 ? 96 : dpi;
}

// A system metric at the window's DPI, scaled once: GetSystemMetricsForDpi where
// the system has it, else GetSystemMetrics (which answers at the system's DPI)
// brought from the system's DPI to the window's.
int metric_for_dpi(int index, std::uint32_t dpi) {
  using ForDpi = int(WINAPI *)(int, UINT);
  // Looked up at run time, once, so that the library still loads on a Windows whose user32 lacks
  // this export.
  static const ForDpi for_dpi = [] {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<ForDpi>(
                        reinterpret_cast<void *>(GetProcAddress(user32, "GetSystemMetricsForDpi")))
                  : nullptr;
  }();
  if (for_dpi != nullptr) return for_dpi(index, usable(dpi));
  static const int system_dpi = [] {
    int pixels = 96;
    if (HDC screen = GetDC(nullptr)) {
      pixels = GetDeviceCaps(screen, LOGPIXELSY);
      ReleaseDC(nullptr, screen);
    }
    return pixels > 0 ? pixels : 96;
  }();
  // MulDiv rounds to nearest: a 17 pixel metric at a system DPI of 96 becomes 26 for a window at
  // 144.
  return MulDiv(GetSystemMetrics(index), int(usable(dpi)), system_dpi);
}

} // namespace

// Adding half the divisor rounds to nearest: 25 pixels at 144 DPI give (2400 + 72) / 144 = 17
// units. Zero and negative values come back unscaled.
int to_units(int pixels, std::uint32_t dpi) {
  const int d = int(usable(dpi));
  return pixels > 0 ? (pixels * 96 + d / 2) / d : pixels;
}

// Not an exact inverse of to_units: 17 units at 144 DPI give (2448 + 48) / 96 = 26 pixels, where
// 25 went in. Repeated conversion can therefore drift, so keep the units as the master value.
int to_pixels(int units, std::uint32_t dpi) {
  return units > 0 ? (units * int(usable(dpi)) + 48) / 96 : units;
}

// Stores the distances from the control's right and bottom edges to the reference, so the control
// must still be at its designed place when this runs. An id without a control is skipped. The
// order of calls matters for centred controls: relayout places them from left to right in that
// order.
void DialogResizer::add_control(int id, Horizontal horizontal, Vertical vertical, POINT reference) {
  HWND control = GetDlgItem(dialog_, id);
  if (control == nullptr) return;
  // Measured against the client area: the frame's borders would otherwise
  // count into every distance.
  RECT rect;
  GetWindowRect(control, &rect);
  const std::uint32_t dpi = dpi_->dpi();
  anchors_.push_back({id, horizontal, vertical, to_units(reference.x - rect.right, dpi),
                      to_units(reference.y - rect.bottom, dpi),
                      to_units(rect.right - rect.left, dpi)});
}

// Works in two passes: the first sums the widths of the centred controls, the second places every
// anchored control that exists. The sum has to be complete before the first centred control can
// get its left edge.
void DialogResizer::relayout(int width, int height) {
  const std::uint32_t dpi = dpi_->dpi();
  const auto client_rect = [&](HWND control) {
    RECT rect;
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT *>(&rect), 2);
    return rect;
  };
  int total = 0, count = 0, gap = 0;
  std::vector<RECT> centre;
  for (const auto &anchor : anchors_) {
    HWND control = GetDlgItem(dialog_, anchor.id);
    if (anchor.horizontal != h_centre || control == nullptr) continue;
    total += to_pixels(anchor.width, dpi);
    centre.push_back(client_rect(control));
    ++count;
  }
  if (count > 1) {
    // The gap between the first two centred controls, as they stand now, serves for the whole
    // group. This is why they must be registered from left to right.
    gap = centre[1].left - centre[0].right;
    total += (count - 1) * gap;
  }
  // With a client width of 400 and two centred controls of 80 pixels with a gap of 10, total is
  // 170, so they start at 115 and 205.
  int x = (width - total) / 2;
  bool moved = false;
  for (const auto &anchor : anchors_) {
    HWND control = GetDlgItem(dialog_, anchor.id);
    if (control == nullptr) continue;
    const RECT old = client_rect(control);
    RECT rect = old;
    const int right = width - to_pixels(anchor.right, dpi);
    const int bottom = height - to_pixels(anchor.bottom, dpi);
    if (anchor.horizontal == h_centre) {
      const int w = to_pixels(anchor.width, dpi);
      rect.left = x;
      rect.right = x + w;
      x += w + gap;
    } else if (anchor.horizontal == h_stretch) {
      // Stretching moves the right edge alone; the left edge stays, so the width takes up the
      // difference.
      rect.right = right;
    } else if (anchor.horizontal == h_move) {
      OffsetRect(&rect, right - rect.right, 0);
    }
    if (anchor.vertical == v_stretch)
      rect.bottom = bottom;
    else if (anchor.vertical == v_move)
      OffsetRect(&rect, 0, bottom - rect.bottom);
    // Controls already in place are left alone, and moved ones are not repainted one by one; a
    // single invalidation at the end redraws the dialog.
    if (!EqualRect(&rect, &old)) {
      MoveWindow(control, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 FALSE);
      moved = true;
    }
  }
  if (moved) InvalidateRect(dialog_, nullptr, TRUE);
}

// Returns false and leaves the dialog's size as it is when either value is absent or zero. The
// anchors must be registered first, since the new size is laid out here at once.
bool DialogResizer::load_size(HWND dialog) {
  const Registry registry(product_name_);
  std::uint32_t width = 0, height = 0;
  if (!registry.get_dword(width_value, width) || !registry.get_dword(height_value, height) ||
      width == 0 || height == 0)
    return false;
  const std::uint32_t dpi = dpi_->dpi();
  // Capping the stored number before the cast keeps a huge value from turning negative or
  // overflowing in the multiplication by the DPI.
  int w = to_pixels(int(std::min<std::uint32_t>(width, 0x7FFF)), dpi);
  int h = to_pixels(int(std::min<std::uint32_t>(height, 0x7FFF)), dpi);
  // A size stored on a larger screen never outgrows this one.
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  if (GetMonitorInfoW(MonitorFromWindow(dialog, MONITOR_DEFAULTTONEAREST), &monitor)) {
    w = std::min<int>(w, monitor.rcWork.right - monitor.rcWork.left);
    h = std::min<int>(h, monitor.rcWork.bottom - monitor.rcWork.top);
  }
  SetWindowPos(dialog, nullptr, 0, 0, w, h,
               SWP_NOMOVE | SWP_NOREDRAW | SWP_NOZORDER | SWP_NOOWNERZORDER);
  RECT client;
  GetClientRect(dialog, &client);
  relayout(client.right, client.bottom);
  return true;
}

// Saves the outer window size, not the client size, because load_size hands the numbers to
// SetWindowPos, which expects the outer size.
void DialogResizer::save_size(HWND dialog) {
  RECT rect;
  if (!GetWindowRect(dialog, &rect)) return;
  const Registry registry(product_name_);
  const std::uint32_t dpi = dpi_->dpi();
  registry.set_dword(width_value, std::uint32_t(to_units(rect.right - rect.left, dpi)));
  registry.set_dword(height_value, std::uint32_t(to_units(rect.bottom - rect.top, dpi)));
}

// Detaches the procedure only; the grip window itself is a child and is destroyed along with the
// dialog.
SizeGrip::~SizeGrip() {
  if (grip_ != nullptr) RemoveWindowSubclass(grip_, procedure, 0);
}

SIZE SizeGrip::size() const {
  const std::uint32_t dpi = dpi_->dpi();
  return {metric_for_dpi(SM_CXVSCROLL, dpi), metric_for_dpi(SM_CYHSCROLL, dpi)};
}

void SizeGrip::create(HWND dialog) {
  dialog_ = dialog;
  const SIZE s = size();
  grip_ = CreateWindowExW(0, L"SCROLLBAR", nullptr,
                          WS_CHILD | WS_CLIPSIBLINGS | SBS_SIZEGRIP | SBS_SIZEBOXBOTTOMRIGHTALIGN,
                          0, 0, s.cx, s.cy, dialog, nullptr, nullptr, nullptr);
  if (grip_ == nullptr) return;
  SetWindowSubclass(grip_, procedure, 0, reinterpret_cast<DWORD_PTR>(this));
  SetWindowPos(grip_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  update();
}

// Has to run after each change of the dialog's size or DPI, as nothing here follows them. A client
// area of 600 by 400 with a 17 pixel grip puts it at 583, 383. A maximised window cannot be
// dragged larger, so the grip is then disabled and hidden.
void SizeGrip::update() {
  if (grip_ == nullptr) return;
  const SIZE s = size();
  RECT client;
  GetClientRect(dialog_, &client);
  SetWindowPos(grip_, HWND_TOP, client.right - s.cx, client.bottom - s.cy, s.cx, s.cy,
               SWP_NOACTIVATE);
  const bool maximised = IsZoomed(dialog_) != FALSE;
  EnableWindow(grip_, !maximised);
  ShowWindow(grip_, maximised ? SW_HIDE : SW_SHOW);
}

LRESULT CALLBACK SizeGrip::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                     UINT_PTR, DWORD_PTR) {
  if (message == WM_NCHITTEST) return HTBOTTOMRIGHT;
  // A subclass has to be taken off before its window is gone; this is the last message that allows
  // it.
  if (message == WM_NCDESTROY) RemoveWindowSubclass(window, procedure, 0);
  return DefSubclassProc(window, message, wparam, lparam);
}

// Loads the icon on first use and again when the DPI has changed. The object owns the handle:
// callers must not destroy it, and it becomes invalid once a later call at another DPI replaces
// it. A failed load returns null and is tried again on the next call.
HICON DpiSmallIcon::get() {
  const std::uint32_t dpi = usable(dpi_->dpi());
  if (dpi != icon_dpi_) {
    destroy();
    icon_dpi_ = dpi;
  }
  if (icon_ == nullptr)
    icon_ = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(icon_id_), IMAGE_ICON,
                                          metric_for_dpi(SM_CXSMICON, dpi),
                                          metric_for_dpi(SM_CYSMICON, dpi), LR_DEFAULTCOLOR));
  return icon_;
}

void DpiSmallIcon::destroy() {
  if (icon_ != nullptr) DestroyIcon(icon_);
  icon_ = nullptr;
}

} // namespace tessaly
