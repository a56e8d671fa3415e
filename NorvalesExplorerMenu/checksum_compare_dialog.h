// The dialog that holds a computed checksum against one found on the clipboard.
#pragma once

#include <string>

#include <windows.h>

#include "NorvalesExplorerMenu/dialog_support.h"

class ChecksumCompareDialog {
public:
  ChecksumCompareDialog(HINSTANCE instance, std::u16string clipboard_checksum,
                        std::u16string file_checksum, std::u16string header, bool match);
  ChecksumCompareDialog(const ChecksumCompareDialog &) = delete;
  ChecksumCompareDialog &operator=(const ChecksumCompareDialog &) = delete;

  // IDOK lets the copy go on; IDCANCEL ends the command.
  INT_PTR show(HWND owner);

  bool match() const { return match_; }
  static COLORREF result_colour(bool match);

  // The dialog's messages, reached through dialog_procedure.
  INT_PTR handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

private:
  void init(HWND window);

  HINSTANCE instance_;
  std::u16string clipboard_checksum_;
  std::u16string file_checksum_;
  std::u16string header_;
  bool match_;
  GdiObject<HFONT> mono_font_;
  GdiObject<HFONT> bold_font_;
  GdiObject<HBRUSH> result_brush_;
};
