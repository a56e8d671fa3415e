// The dialog that reports how much text went to the clipboard.
#include "NorvalesExplorerMenu/confirm_dialog.h"

#include <vector>

#include "NorvalesExplorerMenu/resource.h"
#include "core/number_text.h"

// Counts the characters and lines of a text and shows the totals in a modal dialog with a white
// band and a picture at the top. The constructor prepares the counts line, WM_INITDIALOG loads the
// picture and registers the object as a DPI watcher, and WM_DESTROY ends that registration. Band
// height, picture position and picture choice all derive from the DPI held in screen_dpi_, and
// dpi_changed reloads the picture and repaints.
TextCounts count_text(const std::u16string &text) {
  TextCounts counts;
  counts.characters = text.size();
  for (const char16_t c : text)
    if (c == u'\n') ++counts.lines;
  // "a\nb" has one line feed and an open last line, so it counts 2; "a\n" stays at 1 and empty
  // text at 0.
  if (!text.empty() && text.back() != u'\n' && text.back() != u'\r') ++counts.lines;
  return counts;
}

PelorinConfirmDialog::PelorinConfirmDialog(HINSTANCE instance, const std::u16string &text)
    : instance_(instance), band_brush_(CreateSolidBrush(RGB(255, 255, 255))) {
  const TextCounts counts = count_text(text);
  counts_text_ = load_string_resource(instance, IDS_CHARACTERS) + u": " +
                 format_with_thousands(counts.characters) + u"  |  " +
                 load_string_resource(instance, IDS_LINES) + u": " +
                 format_with_thousands(counts.lines);
}

PelorinConfirmDialog::~PelorinConfirmDialog() {
  if (watching_) screen_dpi_.remove_watcher(this);
}

// Blocks until EndDialog and returns the id of the closing button, or -1 when the dialog cannot be
// created.
INT_PTR PelorinConfirmDialog::show(HWND owner) {
  return DialogBoxParamW(instance_, MAKEINTRESOURCEW(IDD_CONFIRM), owner,
                         &dialog_procedure<PelorinConfirmDialog>, reinterpret_cast<LPARAM>(this));
}

int PelorinConfirmDialog::band_height(std::uint32_t dpi) {
  return static_cast<int>((dpi * 36 + 48) / 96);
}

int PelorinConfirmDialog::bitmap_left(std::uint32_t dpi) {
  // Adding 48, half of 96, rounds to the nearest pixel: at 168 DPI, (1512 + 48) / 96 gives 16,
  // where plain division would give 15.
  return static_cast<int>((dpi * 9 + 48) / 96);
}

int PelorinConfirmDialog::header_bitmap_id(std::uint32_t dpi) {
  // A DPI equal to a limit takes the next larger picture: 167 still gives the 150 one, 168 the 200
  // one.
  if (dpi < 120) return IDB_CONFIRM_HEADER;
  if (dpi < 168) return IDB_CONFIRM_HEADER_150;
  if (dpi < 216) return IDB_CONFIRM_HEADER_200;
  if (dpi < 264) return IDB_CONFIRM_HEADER_250;
  return IDB_CONFIRM_HEADER_300;
}

SIZE PelorinConfirmDialog::bitmap_size() const {
  BITMAP info{};
  if (!bitmap_ || GetObjectW(bitmap_.get(), sizeof(info), &info) == 0) return SIZE{0, 0};
  return SIZE{info.bmWidth, info.bmHeight};
}

POINT PelorinConfirmDialog::bitmap_origin(int band) const {
  // Centres the picture in the band: a band of 36 and a picture 24 high give a top of 6.
  return POINT{bitmap_left(dpi()), (band - bitmap_size().cy) / 2};
}

void PelorinConfirmDialog::load_bitmap() {
  bitmap_id_ = header_bitmap_id(dpi());
  bitmap_.reset(static_cast<HBITMAP>(LoadImageW(instance_, MAKEINTRESOURCEW(bitmap_id_),
                                                IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  // Keeps the id in step with the picture, so 0 means that none is loaded.
  if (!bitmap_) bitmap_id_ = 0;
}

void PelorinConfirmDialog::dpi_changed(std::uint32_t, std::uint32_t) {
  load_bitmap();
  // InvalidateRect with a null window would repaint every window on the screen, so nothing is
  // asked for before WM_INITDIALOG or after WM_DESTROY.
  if (window_ != nullptr) InvalidateRect(window_, nullptr, TRUE);
}

void PelorinConfirmDialog::paint(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  if (dc == nullptr) return;
  RECT band;
  GetClientRect(window, &band);
  band.bottom = band.top + band_height(dpi());
  if (band_brush_) FillRect(dc, &band, band_brush_.get());
  if (bitmap_) {
    if (HDC memory = CreateCompatibleDC(dc)) {
      const HGDIOBJ old = SelectObject(memory, bitmap_.get());
      const SIZE size = bitmap_size();
      const POINT at = bitmap_origin(band.bottom - band.top);
      BitBlt(dc, at.x, at.y, size.cx, size.cy, memory, 0, 0, SRCCOPY);
      // The picture must leave the memory DC before that is deleted, or it would still be selected
      // there and could not be freed.
      SelectObject(memory, old);
      DeleteDC(memory);
    }
  }
  EndPaint(window, &ps);
}

INT_PTR PelorinConfirmDialog::handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
  case WM_INITDIALOG: {
    window_ = window;
    HWND title = GetDlgItem(window, IDC_COPIED_TITLE);
    LOGFONTW font{};
    HFONT base = title ? reinterpret_cast<HFONT>(SendMessageW(title, WM_GETFONT, 0, 0)) : nullptr;
    if (base != nullptr && GetObjectW(base, sizeof(font), &font) != 0) {
      // The sign survives the scaling, so a height of -12 becomes -15.
      font.lfHeight = font.lfHeight * 5 / 4;
      // WM_SETFONT does not hand the font over to the control, so the dialog object keeps it for
      // as long as the title uses it.
      title_font_.reset(CreateFontIndirectW(&font));
      if (title_font_)
        SendMessageW(title, WM_SETFONT, reinterpret_cast<WPARAM>(title_font_.get()), TRUE);
    }
    load_bitmap();
    set_item_text(window, IDC_COUNTS, counts_text_);
    screen_dpi_.add_watcher(this);
    watching_ = true;
    return TRUE;
  }
  case WM_PAINT:
    paint(window);
    return TRUE;
  case WM_CTLCOLORSTATIC: {
    HWND control = reinterpret_cast<HWND>(lparam);
    RECT rect;
    if (band_brush_ && GetWindowRect(control, &rect)) {
      POINT top_left{rect.left, rect.top};
      ScreenToClient(window, &top_left);
      // Only labels whose top edge lies inside the band get its white brush; the others keep the
      // dialog's own background.
      if (top_left.y < band_height(dpi())) return reinterpret_cast<INT_PTR>(band_brush_.get());
    }
    return FALSE;
  }
  case WM_COMMAND: {
    const int id = LOWORD(wparam);
    if (id == IDOK || id == IDCANCEL) {
      EndDialog(window, id);
      return TRUE;
    }
    if (id == IDC_DONT_SHOW_AGAIN) {
      // Stored on each notification, because the caller asks for the answer after the window has
      // gone.
      suppress_ = IsDlgButtonChecked(window, IDC_DONT_SHOW_AGAIN) == BST_CHECKED;
      return TRUE;
    }
    return FALSE;
  }
  case WM_DPICHANGED:
    screen_dpi_.update(window, LOWORD(wparam));
    return FALSE;
  case WM_DESTROY:
    if (watching_) screen_dpi_.remove_watcher(this);
    // Keeps the destructor from removing the watcher a second time.
    watching_ = false;
    window_ = nullptr;
    return FALSE;
  default:
    return FALSE;
  }
}
