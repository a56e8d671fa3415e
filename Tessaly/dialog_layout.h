// What the Multi Rename dialog needs to be resized and to follow the DPI:
// anchored controls and the remembered size, the size grip, the small icon.
// Lengths are kept in 96-DPI units.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Libs/DialogSettingsLib/screen_dpi.h"

namespace tessaly {

// Pixels to 96-DPI units and back, rounding half up; a DPI of 0 counts as 96.
int to_units(int pixels, std::uint32_t dpi);
int to_pixels(int units, std::uint32_t dpi);

class DialogResizer {
public:
  enum Horizontal { h_none = 0, h_stretch = 1, h_move = 2, h_centre = 3 };
  enum Vertical { v_none = 0, v_stretch = 1, v_move = 2 };

  DialogResizer(std::u16string product_name, std::shared_ptr<ScreenDpi> dpi)
      : product_name_(std::move(product_name)), dpi_(std::move(dpi)) {}

  void set_dialog(HWND dialog) { dialog_ = dialog; }
  // `reference` is a point in screen coordinates (the dialog's lower-right corner).
  void add_control(int id, Horizontal horizontal, Vertical vertical, POINT reference);
  void relayout(int width, int height);
  // Applies the remembered size, kept within the work area of the dialog's monitor.
  bool load_size(HWND dialog);
  void save_size(HWND dialog);

  static constexpr const char16_t *width_value = u"MultiRenameDlgWidth";
  static constexpr const char16_t *height_value = u"MultiRenameDlgHeight";

private:
  struct Anchor {
    int id;
    Horizontal horizontal;
    Vertical vertical;
    int right, bottom, width; // 96-DPI units
  };
  std::u16string product_name_;
  std::shared_ptr<ScreenDpi> dpi_;
  HWND dialog_ = nullptr;
  std::vector<Anchor> anchors_;
};

class SizeGrip {
public:
  explicit SizeGrip(std::shared_ptr<ScreenDpi> dpi) : dpi_(std::move(dpi)) {}
  ~SizeGrip();
  SizeGrip(const SizeGrip &) = delete;
  SizeGrip &operator=(const SizeGrip &) = delete;
  void create(HWND dialog);
  void update();

private:
  static LRESULT CALLBACK procedure(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  SIZE size() const;

  std::shared_ptr<ScreenDpi> dpi_;
  HWND dialog_ = nullptr;
  HWND grip_ = nullptr;
};

class DpiSmallIcon {
public:
  DpiSmallIcon(HINSTANCE instance, int icon_id, std::shared_ptr<ScreenDpi> dpi)
      : instance_(instance), icon_id_(icon_id), dpi_(std::move(dpi)) {}
  ~DpiSmallIcon() { destroy(); }
  DpiSmallIcon(const DpiSmallIcon &) = delete;
  DpiSmallIcon &operator=(const DpiSmallIcon &) = delete;
  HICON get();
  void destroy();

private:
  HINSTANCE instance_;
  int icon_id_;
  std::shared_ptr<ScreenDpi> dpi_;
  HICON icon_ = nullptr;
  std::uint32_t icon_dpi_ = 0;
};

} // namespace tessaly
