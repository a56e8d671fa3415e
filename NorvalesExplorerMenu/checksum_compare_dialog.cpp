// The dialog that holds a computed checksum against one found on the clipboard.
#include "NorvalesExplorerMenu/checksum_compare_dialog.h"

#include <cwchar>
#include <utility>

#include "NorvalesExplorerMenu/resource.h"

ChecksumCompareDialog::ChecksumCompareDialog(HINSTANCE instance, std::u16string clipboard_checksum,
                                             std::u16string file_checksum, std::u16string header,
                                             bool match)
    : instance_(instance), clipboard_checksum_(std::move(clipboard_checksum)),
      file_checksum_(std::move(file_checksum)), header_(std::move(header)), match_(match) {}

// Modal: returns once handle calls EndDialog, with the id of the button. The object passes itself
// as the parameter and stays alive because the caller is blocked here. A dialog that fails to open
// gives 0 or -1, so compare with IDOK rather than testing for nonzero.
INT_PTR ChecksumCompareDialog::show(HWND owner) {
  return DialogBoxParamW(instance_, MAKEINTRESOURCEW(IDD_CHECKSUM_COMPARE), owner,
                         &dialog_procedure<ChecksumCompareDialog>, reinterpret_cast<LPARAM>(this));
}

COLORREF ChecksumCompareDialog::result_colour(bool match) {
  return match ? RGB(46, 125, 50) : RGB(198, 40, 40);
}

// Both fonts start from the dialog's own, so they keep its size. If that font can't be read they
// stay empty and the controls keep what they have.
void ChecksumCompareDialog::init(HWND window) {
  LOGFONTW base{};
  HFONT dialog_font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
  if (dialog_font != nullptr && GetObjectW(dialog_font, sizeof(base), &base) != 0) {
    LOGFONTW mono = base;
    wcsncpy(mono.lfFaceName, L"Consolas", LF_FACESIZE - 1);
    // wcsncpy adds no NUL when the source fills the limit, so the last slot is set by hand.
    mono.lfFaceName[LF_FACESIZE - 1] = L'\0';
    mono.lfPitchAndFamily = FF_MODERN | FIXED_PITCH;
    mono_font_.reset(CreateFontIndirectW(&mono));
    LOGFONTW bold = base;
    bold.lfWeight = FW_BOLD;
    bold_font_.reset(CreateFontIndirectW(&bold));
  }
  result_brush_.reset(CreateSolidBrush(result_colour(match_)));
  set_item_text(window, IDC_CHECKSUM_HEADER, header_);
  set_item_text(window, IDC_CLIPBOARD_CHECKSUM, clipboard_checksum_);
  set_item_text(window, IDC_FILE_CHECKSUM, file_checksum_);
  set_item_text(window, IDC_MATCH_RESULT, match_ ? u"MATCH" : u"NO MATCH");
  // Controls don't take ownership of a font, so the members must hold them while the dialog is
  // open.
  const auto give_font = [window](int id, const GdiObject<HFONT> &font) {
    if (font)
      SendDlgItemMessageW(window, id, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
  };
  give_font(IDC_CHECKSUM_HEADER, bold_font_);
  give_font(IDC_MATCH_RESULT, bold_font_);
  give_font(IDC_CLIPBOARD_CHECKSUM, mono_font_);
  give_font(IDC_FILE_CHECKSUM, mono_font_);
  SetFocus(GetDlgItem(window, IDOK));
}

INT_PTR ChecksumCompareDialog::handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
  case WM_INITDIALOG:
    init(window);
    // FALSE keeps the focus that init put on OK; TRUE would let the system choose.
    return FALSE;
  case WM_CTLCOLORSTATIC: {
    HDC dc = reinterpret_cast<HDC>(wparam);
    const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lparam));
    if (id == IDC_MATCH_RESULT && result_brush_) {
      SetTextColor(dc, RGB(255, 255, 255));
      // Colours only the cells behind the text; the returned brush fills the rest, so both use
      // result_colour. The brush still belongs to result_brush_.
      SetBkColor(dc, result_colour(match_));
      return reinterpret_cast<INT_PTR>(result_brush_.get());
    }
    if (id == IDC_CLIPBOARD_CHECKSUM || id == IDC_FILE_CHECKSUM) {
      SetBkColor(dc, RGB(255, 255, 255));
      return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
    }
    return FALSE;
  }
  case WM_COMMAND: {
    const int id = LOWORD(wparam);
    // Escape and the close box also arrive as IDCANCEL.
    if (id == IDOK || id == IDCANCEL) {
      EndDialog(window, id);
      return TRUE;
    }
    return FALSE;
  }
  default:
    return FALSE;
  }
}
