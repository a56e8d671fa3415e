// The dialog that reports how much text went to the clipboard.
#pragma once

#include <cstdint>
#include <string>

#include <windows.h>

#include "Libs/DialogSettingsLib/screen_dpi.h"
#include "NorvalesExplorerMenu/dialog_support.h"

struct TextCounts {
  std::uint64_t characters = 0; // UTF-16 code units
  std::uint64_t lines = 0;      // line feeds, plus an unterminated last line
};
TextCounts count_text(const std::u16string &text);

class PelorinConfirmDialog : public ScreenDpi::ScreenDpiWatcher {
public:
  PelorinConfirmDialog(HINSTANCE instance, const std::u16string &text);
  PelorinConfirmDialog(const PelorinConfirmDialog &) = delete;
  PelorinConfirmDialog &operator=(const PelorinConfirmDialog &) = delete;
  ~PelorinConfirmDialog();

  INT_PTR show(HWND owner);
  bool suppress() const { return suppress_; }

  // Geometry of the white header band and its picture at a DPI.
  static int band_height(std::uint32_t dpi);
  static int bitmap_left(std::uint32_t dpi);
  static int header_bitmap_id(std::uint32_t dpi);

  // What the dialog shows now; read from the dialog's thread.
  std::uint32_t dpi() const { return screen_dpi_.dpi(); }
  int loaded_bitmap_id() const { return bitmap_id_; }
  SIZE bitmap_size() const;
  POINT bitmap_origin(int band) const;

  void dpi_changed(std::uint32_t old_dpi, std::uint32_t new_dpi) override;

  // The dialog's messages, reached through dialog_procedure.
  INT_PTR handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

private:
  void load_bitmap();
  void paint(HWND window);

  HINSTANCE instance_;
  HWND window_ = nullptr;
  bool suppress_ = false;
  bool watching_ = false;
  GdiObject<HBRUSH> band_brush_;
  GdiObject<HFONT> title_font_;
  GdiObject<HBITMAP> bitmap_;
  int bitmap_id_ = 0;
  std::u16string counts_text_;
  ScreenDpi screen_dpi_;
};
