// The Multi Rename dialog.
#include "Tessaly/change_text_dialog.h"

#include <windowsx.h>

#include <algorithm>
#include <utility>

#include "Tessaly/resource.h"
#include "core/clipboard.h"
#include "core/platform/win32_text.h"
#include "multirename/library_strings.h"
#include "multirename/name_matching.h"
#include "multirename/part_transforms.h"
#include "multirename/rename_files.h"
#include "multirename/validation.h"

namespace tessaly {

// The two remembered choices last as long as the program and are written only when the user clicks
// a box. The constructor copies them into the members, and build_variants may force a member off
// without touching these, so files without an extension or a number do not wipe the choice for the
// next dialog.
bool ChangeTextDlg::remembered_extension_changes = false;
bool ChangeTextDlg::remembered_numbers_as_text = false;

namespace {

// A part edit box takes at most this many characters.
constexpr std::size_t part_edit_limit = 259;
constexpr int min_width_96 = 480;
constexpr int min_height_96 = 360;
// Posted by on_init: names the paths that were left out.
constexpr UINT WM_SHOW_LEFT_OUT = WM_APP + 1;

// Gives the one-based state image for a status; zero would mean no image. The order must match the
// bitmaps on_init loads from IDB_STATUS_FINE onwards, so the first bitmap is shown for fine and
// the seventh for any status not named here.
int status_image(Filename::Status status) {
  switch (status) {
  case Filename::Status::fine:
    return 1;
  case Filename::Status::unchanged:
    return 2;
  case Filename::Status::pending:
    return 3;
  case Filename::Status::empty:
    return 4;
  case Filename::Status::duplicate:
    return 5;
  case Filename::Status::exists:
    return 6;
  default:
    return 7;
  }
}

// Looks for the characters Windows forbids in a file name. Line breaks and tabs are not among
// them, so paste_names can run this on the whole clipboard text and test control characters line
// by line.
bool has_invalid_paste_char(const std::u16string &text) {
  return text.find_first_of(u"<>:\"/\\|?*") != std::u16string::npos;
}

// Strips spaces and the characters from tab to carriage return at both ends, which also removes
// the carriage return left when text with Windows line ends is split at the line feed. Inner ones
// stay: " a b\r" gives "a b", and a text of blanks gives an empty string.
std::u16string trimmed(std::u16string_view text) {
  const auto space = [](char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
  std::size_t first = 0, last = text.size();
  while (first < last && space(text[first]))
    ++first;
  while (last > first && space(text[last - 1]))
    --last;
  return std::u16string(text.substr(first, last - first));
}

} // namespace

// The model is held by reference and must outlive the dialog. The resizer is given the member
// product_name_, because the parameter of nearly the same name has already been moved from.
ChangeTextDlg::ChangeTextDlg(std::u16string product_name, HWND parent, RenameModel &model,
                             RenameCalls rename_calls)
    : Dialog(IDD_MULTI_RENAME, parent), product_name_(std::move(product_name)),
      dpi_(std::make_shared<ScreenDpi>()), icon_(ui::module_instance(), IDI_MULTI_RENAME, dpi_),
      model_(model), resizer_(product_name_, dpi_), grip_(dpi_),
      rename_calls_(std::move(rename_calls)) {
  // With no file in the model, extension changes start switched on whatever was remembered.
  // build_variants runs after these flags are set because it may still turn them off.
  all_folders_ = !model_.has_file;
  allow_extension_changes_ = all_folders_ || remembered_extension_changes;
  numbers_as_text_ = remembered_numbers_as_text;
  number_settings_ = std::make_shared<ChangeNumberDlgSettings>(product_name_);
  build_variants();
  // The filter splits the names exactly as the variant in use matches them,
  // for folders too: a folder named IMG_2.old fits the stems' IMG_#.
  apply_include_filter(model_, include_filter_for(current()));
}

// on_destroy normally has removed the watcher and cleared watching_ by now; the test covers a
// window that went without it, so that dpi_ keeps no pointer to a dead dialog.
ChangeTextDlg::~ChangeTextDlg() {
  if (watching_) dpi_->remove_watcher(this);
  clear_name_parts();
  if (state_images_ != nullptr) ImageList_Destroy(state_images_); // the list shares it
}

// Each box can be used only if the pattern has something for it to act on. A flag whose box is
// disabled is forced off, but nothing here turns a flag on, so a reset keeps the user's present
// choices.
void ChangeTextDlg::build_variants() {
  variants_ = build_pattern_variants(model_);
  extension_box_enabled_ = !variants_.extension_empty;
  if (variants_.extension_empty) allow_extension_changes_ = false;
  numbers_box_enabled_ = variants_.has_number;
  if (!variants_.has_number) numbers_as_text_ = false;
}

// Refreshes all the variants, not just the one in use, so that select_pattern can switch between
// them without doing this again. It has to follow any change to the variants or to the rows.
void ChangeTextDlg::refresh_minimums() {
  for (auto &variant : variants_.variants)
    refresh_part_minimums(variant, model_);
}

// ---- Setting up

void ChangeTextDlg::make_fonts() {
  // Runs at the start and again after each DPI change, deriving both fonts from the dialog's
  // current one. If that font can't be read the earlier fonts stay, and the places that use them
  // fall back to the plain font when there is none.
  LOGFONTW font{};
  HFONT dialog_font = reinterpret_cast<HFONT>(SendMessageW(window(), WM_GETFONT, 0, 0));
  if (dialog_font == nullptr || GetObjectW(dialog_font, sizeof(font), &font) == 0) return;
  LOGFONTW bold = font;
  bold.lfWeight = FW_BOLD;
  bold_font_.reset(CreateFontIndirectW(&bold));
  LOGFONTW large = font;
  // The sign of the height is kept, so a font asked for by character height still is: -12 becomes
  // -16.
  large.lfHeight = font.lfHeight * 4 / 3;
  large_font_.reset(CreateFontIndirectW(&large));
}

// The order matters: the DPI comes before any measuring, the anchors before the saved size, the
// fonts and the list before the part row, and the numbering before the names. ready_ turns true
// only near the end, so edit box notifications sent during the set-up are ignored.
bool ChangeTextDlg::on_init() {
  dpi_->update(window());
  resizer_.set_dialog(window());
  // The anchors keep their distances to the client area's corner: relayout
  // gets the client size, so a corner of the frame would add its borders.
  RECT client;
  GetClientRect(window(), &client);
  POINT corner{client.right, client.bottom};
  ClientToScreen(window(), &corner);
  resizer_.add_control(IDOK, DialogResizer::h_move, DialogResizer::v_move, corner);
  resizer_.add_control(IDCANCEL, DialogResizer::h_move, DialogResizer::v_move, corner);
  resizer_.add_control(IDC_NAMES_LIST, DialogResizer::h_stretch, DialogResizer::v_stretch, corner);
  resizer_.add_control(IDC_RESET, DialogResizer::h_centre, DialogResizer::v_none, corner);
  resizer_.add_control(IDC_COPY_NAMES, DialogResizer::h_centre, DialogResizer::v_none, corner);
  resizer_.add_control(IDC_PASTE_NAMES, DialogResizer::h_centre, DialogResizer::v_none, corner);
  grip_.create(window());
  SendMessageW(window(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_.get()));

  make_fonts();
  // The tooltip gets its mouse messages from pre_translate. If it can't be created the dialog
  // works without tips, which is why each later use tests for null.
  tooltip_ = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window(), nullptr,
                             ui::module_instance(), nullptr);
  if (tooltip_ != nullptr) SendMessageW(tooltip_, TTM_ACTIVATE, TRUE, 0);

  set_checked(IDC_ALLOW_EXTENSION, allow_extension_changes_);
  enable(IDC_ALLOW_EXTENSION, extension_box_enabled_);
  set_checked(IDC_NUMBERS_AS_TEXT, numbers_as_text_);
  enable(IDC_NUMBERS_AS_TEXT, numbers_box_enabled_);
  row_top_ = r(80);
  // Comes after the anchors have been taken from the original layout. A WM_SIZE caused here
  // reaches relayout_all while name_parts_ is still empty, so only the anchored controls and the
  // grip are moved.
  resizer_.load_size(window());

  list_ = item(IDC_NAMES_LIST);
  // The tip of a row that cannot be renamed says why.
  ListView_SetExtendedListViewStyle(list_, LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP);
  // Setting 10,000 rows' images one by one costs a notification each.
  ListView_SetCallbackMask(list_, LVIS_STATEIMAGEMASK);
  const wchar_t *titles[] = {L"Old Name", L"New Name", L"Folder"};
  // The folder column appears only when the names come from more than one folder.
  // set_column_widths makes the same test, and the two must agree or it would size a column that
  // isn't there.
  const int columns = model_.folders.size() > 1 ? 3 : 2;
  for (int i = 0; i < columns; ++i) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_FMT | LVCF_SUBITEM;
    column.fmt = LVCFMT_LEFT;
    column.pszText = const_cast<wchar_t *>(titles[i]);
    column.iSubItem = i;
    ListView_InsertColumn(list_, i, &column);
  }
  // Room for seven images, one for each number status_image can return.
  state_images_ = ImageList_Create(16, 16, ILC_COLOR32, 7, 0);
  for (int id = IDB_STATUS_FINE; id <= IDB_STATUS_LAST; ++id) {
    HBITMAP picture = static_cast<HBITMAP>(LoadImageW(ui::module_instance(), MAKEINTRESOURCEW(id),
                                                      IMAGE_BITMAP, 16, 16, LR_CREATEDIBSECTION));
    ImageList_Add(state_images_, picture, nullptr);
    // The image list has made its own copy of the picture, so the bitmap can go at once.
    if (picture != nullptr) DeleteObject(picture);
  }
  if (HIMAGELIST previous = ListView_SetImageList(list_, state_images_, LVSIL_STATE))
    ImageList_Destroy(previous);
  fill_list();

  set_column_widths();
  rebuild_row();
  refresh_minimums();
  // The rows are numbered before the names are worked out, since number parts draw on the
  // numbering.
  number_rows(model_, selected_rows(model_));
  recompute_names();
  dpi_->add_watcher(this);
  // Tells on_destroy and the destructor that there is a watcher to remove.
  watching_ = true;
  ready_ = true;
  // Said once the dialog shows, so the box stands over it.
  if (!model_.too_long_paths.empty()) PostMessageW(window(), WM_SHOW_LEFT_OUT, 0, 0);
  return false; // the first part edit box has the focus
}

// Each row carries a bare pointer to its entry, owned by model_.selected, so an entry must stay in
// the model as long as the list can ask for it. Redrawing is off while the rows go in, and the
// item count lets the list reserve its memory once.
void ChangeTextDlg::fill_list() {
  SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
  ListView_SetItemCount(list_, int(model_.selected.size()));
  int row = 0;
  for (const auto &entry : model_.selected) {
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = row++;
    // The texts are fetched through on_notify when a row is drawn, so a changed new_name needs a
    // repaint but no update of the row.
    item.pszText = LPSTR_TEXTCALLBACKW;
    item.lParam = reinterpret_cast<LPARAM>(entry.get());
    ListView_InsertItem(list_, &item);
  }
  SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
}

void ChangeTextDlg::set_column_widths() {
  if (list_ == nullptr) return;
  const int columns = model_.folders.size() > 1 ? 3 : 2;
  const int first = names_column_width() + r(20);
  ListView_SetColumnWidth(list_, 0, first);
  if (columns == 3) ListView_SetColumnWidth(list_, 1, first + r(40));
  // On the last column this value also stretches it over the width that is left, so it has to be
  // set after the columns before it.
  ListView_SetColumnWidth(list_, columns - 1, LVSCW_AUTOSIZE_USEHEADER);
}

// The width LVSCW_AUTOSIZE gives the names column (widest name, the state
// image and the label's margins), measured here once per name: the list's own
// auto-size asks for every row's text by notification, which at 10,000 rows
// is most of the time the dialog takes to open.
int ChangeTextDlg::names_column_width() const {
  int widest = 0;
  if (HDC dc = GetDC(list_)) {
    // A fresh device context holds the system font; the list's own must be selected or the widths
    // would be those of other letters. The old font goes back before the context is released.
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list_, WM_GETFONT, 0, 0)));
    for (const auto &entry : model_.selected) {
      SIZE size{};
      if (GetTextExtentPoint32W(dc, ::platform::as_wide(entry->name), int(entry->name.size()),
                                &size))
        widest = std::max(widest, int(size.cx));
    }
    SelectObject(dc, old);
    ReleaseDC(list_, dc);
  }
  int image = 0, image_height = 0;
  if (state_images_ != nullptr) ImageList_GetIconSize(state_images_, &image, &image_height);
  return widest + image + 2 * GetSystemMetrics(SM_CXEDGE) + r(12);
}

// Returns null for a row the list does not have. The pointer is borrowed from the model and must
// not be deleted.
Filename *ChangeTextDlg::row_entry(int row) const {
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  if (!ListView_GetItem(list_, &item)) return nullptr;
  return reinterpret_cast<Filename *>(item.lParam);
}

// Gives row numbers in ascending order, which paste_names needs to match lines to rows and
// remove_selected_files needs to delete from the end. The result is a snapshot, so the caller may
// change the list or the selection while walking it.
std::vector<int> ChangeTextDlg::rows(bool selected_only) const {
  std::vector<int> result;
  if (!selected_only) {
    const int count = ListView_GetItemCount(list_);
    for (int i = 0; i < count; ++i)
      result.push_back(i);
    return result;
  }
  for (int i = ListView_GetNextItem(list_, -1, LVNI_SELECTED); i >= 0;
       i = ListView_GetNextItem(list_, i, LVNI_SELECTED))
    result.push_back(i);
  return result;
}

// ---- Names

void ChangeTextDlg::recompute_names() {
  // The names must be ready before the repaint is asked for, because the list reads new_name and
  // status straight from the entries as it draws.
  recompute_new_names(model_, current());
  // The rows' status images are asked for with their texts (the list's
  // callback mask), so the new statuses show with one repaint.
  if (list_ != nullptr) InvalidateRect(list_, nullptr, FALSE);
}

// Switches to the variant that matches the two boxes and rebuilds the row for it. The list's reset
// command also calls it with unchanged boxes, to build the row and the names afresh.
void ChangeTextDlg::select_pattern() {
  const bool extension = checked(IDC_ALLOW_EXTENSION);
  const bool numbers = checked(IDC_NUMBERS_AS_TEXT);
  if (extension != allow_extension_changes_ || numbers != numbers_as_text_) {
    // current() still follows the old flags here, so this must be read before they are assigned
    // below. The settings made so far are then carried into the variant about to be used.
    const PatternVariant &from = current();
    PatternVariant &to = variants_.variants[variant_index(numbers, extension)];
    carry_part_settings(to, from);
  }
  allow_extension_changes_ = extension;
  numbers_as_text_ = numbers;
  // Edit boxes send notifications while the row is torn down and built again. With ready_ false
  // on_command ignores them, as name_parts_ does not match the controls at that time.
  ready_ = false;
  rebuild_row();
  recompute_names();
  ready_ = true;
}

// Builds the variants afresh, which drops typed texts and part settings, and clears the pasted
// mark of each entry. Rows taken out of the list do not come back, and the boxes keep their state
// unless the pattern has no use for them.
void ChangeTextDlg::reset() {
  build_variants();
  refresh_minimums();
  for (const auto &entry : model_.selected)
    entry->pasted = false;
  set_checked(IDC_ALLOW_EXTENSION, allow_extension_changes_);
  set_checked(IDC_NUMBERS_AS_TEXT, numbers_as_text_);
  // select_pattern reads the boxes: the rebuilt variants are already current.
  ready_ = false;
  rebuild_row();
  recompute_names();
  ready_ = true;
  // Pasting may have switched the row off. It is turned on last so that the controls just created
  // are included.
  set_row_enabled(true);
}

// Writes one new name per line in list order, each with a line feed after it. paste_names adds no
// line for the end of the text, so "a\nb\n" is read back as two lines and fits the same two rows.
void ChangeTextDlg::copy_names(bool selected_only) {
  const std::vector<int> targets = rows(selected_only);
  // From the list's menu with nothing selected there is nothing to copy.
  if (selected_only && targets.empty()) return;
  std::u16string text;
  for (int row : targets)
    if (const Filename *entry = row_entry(row)) text += entry->new_name + u"\n";
  Clipboard clipboard;
  if (!clipboard.open()) {
    message_box(ui::load_string(IDS_COPY_FAILED), MB_ICONEXCLAMATION);
    return;
  }
  const bool stored = clipboard.set_text(text);
  // Closed before the message box, which waits for the user and would otherwise keep other
  // programs from the clipboard.
  clipboard.close();
  message_box(ui::load_string(stored ? IDS_NAMES_COPIED : IDS_COPY_FAILED),
              stored ? MB_ICONINFORMATION : MB_ICONEXCLAMATION);
}

// Reads, splits and checks the whole text before it touches an entry, so a refused paste changes
// nothing. The inner block ends the life of the Clipboard object before any message box can open.
void ChangeTextDlg::paste_names(bool selected_only) {
  std::u16string text;
  {
    Clipboard clipboard;
    if (!clipboard.open()) return;
    text = clipboard.get_text();
  }
  std::vector<std::u16string> lines;
  std::size_t start = 0;
  // Splits at line feeds and drops blank lines that end in one: "a.txt\r\n\r\nb.txt" gives a.txt
  // and b.txt. The text after the last line feed has no terminator and is taken separately.
  for (;;) {
    const std::size_t end = text.find(u'\n', start);
    if (end == std::u16string::npos) {
      if (start < text.size()) lines.push_back(trimmed(std::u16string_view(text).substr(start)));
      break;
    }
    std::u16string line = trimmed(std::u16string_view(text).substr(start, end - start));
    if (!line.empty()) lines.push_back(std::move(line));
    start = end + 1;
  }
  if (has_invalid_paste_char(text)) {
    message_box(ui::load_string(IDS_PASTE_INVALID_CHARS), MB_ICONEXCLAMATION);
    return;
  }
  // Cells copied from a table come with tabs between them.
  const auto control = [](char16_t unit) { return unit < 0x20; };
  // The trimming has already removed tabs at the ends of a line, so only control characters inside
  // a name are found here.
  for (const auto &line : lines)
    if (std::any_of(line.begin(), line.end(), control)) {
      message_box(ui::load_string(IDS_PASTE_INVALID_CHARS) + u"\n" +
                      ui::load_string(IDS_CONTROL_CHARS_NOTE),
                  MB_ICONEXCLAMATION);
      return;
    }
  for (const auto &line : lines)
    if (line.size() > 255) {
      message_box(ui::load_string(IDS_PASTE_TOO_LONG), MB_ICONEXCLAMATION);
      return;
    }
  const std::vector<int> targets = rows(selected_only);
  // Lines go to rows by position, so the counts must be equal; nothing is cut or repeated to make
  // them fit.
  if (targets.size() != lines.size()) {
    // The order is fixed by the message text: rows first, then lines.
    DWORD_PTR arguments[2] = {targets.size(), lines.size()};
    message_box(ui::format_message(ui::load_string(IDS_PASTE_LINE_COUNT), arguments),
                MB_ICONEXCLAMATION);
    return;
  }
  for (std::size_t i = 0; i < targets.size(); ++i) {
    Filename *entry = row_entry(targets[i]);
    // Only a last line without a line feed can still be empty here, and its row keeps what it had.
    if (entry == nullptr || lines[i].empty()) continue;
    std::u16string name = lines[i];
    // With extension changes off the entry keeps its own extension and the pasted one is dropped:
    // for a.jpg, the line "b.png" gives b.jpg, and the line "b" gives b.jpg as well.
    if (!allow_extension_changes_) {
      const std::size_t own = extension_start(entry->name);
      if (own == std::u16string::npos) {
        // An entry without an extension must not gain one, so the name is cut at its first dot:
        // "b.tar.gz" becomes "b".
        if (const std::size_t dot = name.find(u'.'); dot != std::u16string::npos) name.resize(dot);
      } else {
        if (const std::size_t dot = extension_start(name); dot != std::u16string::npos)
          name.resize(dot);
        name += entry->name.substr(own);
      }
    }
    entry->new_name = std::move(name);
    entry->pasted = true;
  }
  recompute_names();
  // After a paste into the selection, looks whether any row is still without a pasted name. The
  // search stops at the first one.
  const int count = ListView_GetItemCount(list_);
  bool all_pasted = true;
  for (int i = 0; i < count && all_pasted; ++i)
    if (const Filename *entry = row_entry(i); entry && !entry->pasted) all_pasted = false;
  // The row is switched off after a paste into the whole list, or when pasting into the selection
  // has filled the last rows. Either of the two reset commands turns it on again.
  if (!selected_only || all_pasted) set_row_enabled(false);
}

// Takes rows out of the list and marks their entries, but leaves the entries in model_.selected.
// At least one row must remain, so a selection of all of them is refused.
void ChangeTextDlg::remove_selected_files() {
  const std::vector<int> selected = rows(true);
  if (int(selected.size()) == ListView_GetItemCount(list_)) {
    message_box(ui::load_string(IDS_CANNOT_REMOVE_ALL), MB_ICONEXCLAMATION);
    return;
  }
  // Deletes from the bottom up because each deletion moves the later rows: with rows 2 and 5
  // selected, removing 2 first would turn row 5 into row 4.
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
    if (Filename *entry = row_entry(*it)) {
      entry->included = false;
      entry->unselected = true;
      entry->new_name.clear();
    }
    ListView_DeleteItem(list_, *it);
  }
  // The remaining rows decide the minimums and the numbers, and the names depend on both, so these
  // steps keep this order.
  refresh_minimums();
  std::vector<Filename *> remaining;
  for (int i = 0, n = ListView_GetItemCount(list_); i < n; ++i)
    remaining.push_back(row_entry(i));
  number_rows(model_, remaining);
  recompute_names();
}

// No flags means the exclamation icon.
int ChangeTextDlg::message_box(const std::u16string &text, UINT flags) {
  return MessageBoxW(window(), ::platform::as_wide(text),
                     ::platform::as_wide(ui::load_string(IDS_MESSAGE_TITLE)),
                     flags != 0 ? flags : MB_ICONEXCLAMATION);
}

// The dialog closes when all went well or nothing was to be renamed. If a name is not valid or a
// rename fails it says so and stays open, so that the user can go on from there.
void ChangeTextDlg::on_ok() {
  validate_overall(model_);
  if (model_.overall_status != Filename::Status::fine) {
    message_box(failure_message(count_failures(model_)), MB_ICONEXCLAMATION);
    return;
  }
  if (!model_.any_changed) {
    message_box(ui::load_string(IDS_NO_CHANGES), MB_ICONINFORMATION);
    end(IDOK);
    return;
  }
  RenameProgressDlg progress(rename_calls_);
  // Filled by the Recorder below and still needed after rename_files returns. It stays empty if no
  // rename is ever started.
  std::vector<std::shared_ptr<Filename>> renames;
  // The same collection as the batch, kept to learn what was done on failure.
  struct Recorder : RenameProgress {
    RenameProgressDlg &inner;
    std::vector<std::shared_ptr<Filename>> &seen;
    Recorder(RenameProgressDlg &i, std::vector<std::shared_ptr<Filename>> &s) : inner(i), seen(s) {}
    bool cancelled() override { return inner.cancelled(); }
    void rename(OwnerWindow owner, const std::vector<std::shared_ptr<Filename>> &list) override {
      // The list is kept before the work begins, so it is there even when the inner call fails
      // halfway.
      seen = list;
      inner.rename(owner, list);
    }
  } recorder(progress, renames);
  rename_files(window(), model_, recorder);
  if (!progress.failed()) {
    end(IDOK);
    return;
  }
  // Some files may already have their new names on disk. They have to be adopted before the names
  // are computed again, or the dialog would go on from names that no longer exist.
  adopt_done_renames(renames);
  DWORD_PTR arguments[1] = {reinterpret_cast<DWORD_PTR>(progress.error().c_str())};
  message_box(ui::format_message(ui::load_string(IDS_RENAME_FAILED), arguments),
              MB_ICONEXCLAMATION);
  recompute_names();
}

// ---- The part row

void ChangeTextDlg::clear_name_parts() {
  // The tools are known to the tooltip by their window handles, so they are removed before the
  // parts that hold those handles are cleared. The tooltip may already be gone with its owner
  // window, hence the IsWindow test.
  if (tooltip_ != nullptr && IsWindow(tooltip_))
    for (const auto &part : name_parts_) {
      if (part->kind != NamePart::button) continue;
      TTTOOLINFOW tool{};
      tool.cbSize = sizeof(tool);
      tool.hwnd = window();
      tool.uId = reinterpret_cast<UINT_PTR>(part->control);
      SendMessageW(tooltip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
  name_parts_.clear();
}

// Makes one name part for each pattern part, in the same order. The row relies on this: a position
// found in name_parts_ is used directly as an index into the variant's parts.
void ChangeTextDlg::build_name_parts() {
  clear_name_parts();
  const PatternVariant &variant = current();
  for (const auto &part : variant.parts) {
    auto name_part = std::make_unique<NamePart>();
    if (part.kind == PatternPart::Kind::Text) {
      name_part->caption = part.typed;
      name_part->kind = NamePart::edit;
    } else {
      name_part->caption = part.kind == PatternPart::Kind::Number ? u"\uFF03" : u"\u2731";
      name_part->kind = NamePart::button;
    }
    name_parts_.push_back(std::move(name_part));
  }
  // A wild part at the end of the pattern is shown as ".*" instead of the star.
  if (!variant.parts.empty() && variant.parts.back().kind == PatternPart::Kind::Wild)
    name_parts_.back()->caption = u".*";
}

// Measures the captions in the dialog's font and stores the widths in units that do not depend on
// the DPI. Given a position it measures that part alone, which is enough after typing; otherwise
// it measures them all.
void ChangeTextDlg::measure_parts(std::size_t only) {
  HDC dc = GetDC(window());
  if (dc == nullptr) return;
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(window(), WM_GETFONT, 0, 0));
  HGDIOBJ old = SelectObject(dc, font);
  for (std::size_t i = 0; i < name_parts_.size(); ++i) {
    if (only != std::size_t(-1) && i != only) continue;
    NamePart &part = *name_parts_[i];
    SIZE size{};
    // Cleared first, so an empty caption or a failed measurement counts as no width.
    part.text_width = 0;
    if (!part.caption.empty() && GetTextExtentPoint32W(dc, ::platform::as_wide(part.caption),
                                                       int(part.caption.size()), &size))
      part.text_width = to_units(size.cx, dpi_->dpi());
  }
  SelectObject(dc, old);
  ReleaseDC(window(), dc);
}

// Gives each part its natural width, narrows the widest while the row is too long, then sets the
// positions from left to right. It only stores the figures; place_parts moves the controls.
int ChangeTextDlg::layout_parts(int client_width) {
  const std::uint32_t dpi = dpi_->dpi();
  const int gap = r(6);
  const int margin = 2 * r(8);
  int total = 0;
  for (const auto &part : name_parts_) {
    const int t = r(part->text_width);
    // An edit box gets more space beyond its text than a button, and both have a least width, so
    // an empty edit box can still be seen and clicked.
    const int width = part->kind == NamePart::edit ? std::max(margin + t + r(30), r(46))
                                                   : std::max(margin + t, r(50));
    part->width = to_units(width, dpi);
    // Adds the width as read back from its stored units, not the one computed above, so the total
    // has the same rounding as the placed controls.
    total += r(part->width);
  }
  if (!name_parts_.empty()) total += int(name_parts_.size() - 1) * gap;
  // Each pass brings the widest parts down at most to the next width, so several may be needed. It
  // asks for four gaps more than is missing: with a total of 700, a client width of 600 and a gap
  // of 6 it asks for 124, leaving 576 and a start at 12.
  while (total > client_width) {
    const int removed = shrink_widest_parts(4 * gap + total - client_width);
    // All parts are at their least width; the row then starts at the left edge and runs past the
    // right one.
    if (removed == 0) break;
    total -= removed;
  }
  int x = total < client_width ? (client_width - total) / 2 : 0;
  for (const auto &part : name_parts_) {
    part->x = to_units(x, dpi);
    x += r(part->width) + gap;
  }
  return total;
}

// Narrows only the parts that share the greatest width and returns how much was gained, or 0 when
// they are at the least width. For widths 200, 200 and 120 and a need of 300, both wide parts go
// to 120 and 160 is returned; the next pass then works on all three.
int ChangeTextDlg::shrink_widest_parts(int need) {
  int widest = 0, count = 0, second = 0;
  for (const auto &part : name_parts_) {
    const int w = r(part->width);
    if (w > widest) {
      // The former widest becomes the second before it is replaced. An equal width only raises the
      // count, so second is always a smaller width, or 0 if there is none.
      second = widest;
      widest = w;
      count = 1;
    } else if (w == widest) {
      ++count;
    } else if (w > second) {
      second = w;
    }
  }
  if (count == 0 || widest <= r(46)) return 0;
  int target = std::max(second, r(46));
  int result;
  if (need <= (widest - target) * count) {
    // Divides rounding up, so that the parts together give at least what was asked: two parts of
    // 200 and a need of 125 lose 63 each and end at 137.
    target = widest - (need + count - 1) / count;
    result = need;
  } else {
    result = (widest - target) * count;
  }
  for (const auto &part : name_parts_)
    if (r(part->width) == widest) part->width = to_units(target, dpi_->dpi());
  return result;
}

// Creates the windows for the parts at the positions layout_parts has stored. All edit boxes share
// one id and all buttons another, so notifications are matched to a part by window handle. If a
// window can't be created its handle stays null, and the later steps skip that part.
void ChangeTextDlg::create_edit_controls() {
  const int h = r(32);
  const int e = r(26);
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(window(), WM_GETFONT, 0, 0));
  bool first_edit = true;
  const PatternVariant &variant = current();
  for (std::size_t i = 0; i < name_parts_.size(); ++i) {
    NamePart &part = *name_parts_[i];
    const int x = r(part.x);
    const int w = r(part.width);
    if (part.kind == NamePart::edit) {
      part.control = CreateWindowExW(
          WS_EX_CLIENTEDGE, L"EDIT", ::platform::as_wide(part.caption),
          WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, x, row_top_ + (h - e) / 2, w, e,
          window(), reinterpret_cast<HMENU>(IDC_PART_EDIT), ui::module_instance(), nullptr);
      if (part.control == nullptr) continue;
      SendMessageW(part.control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
      // This limits what the user enters, but not a text set by the program, so on_command cuts to
      // the same length as well.
      SendMessageW(part.control, EM_LIMITTEXT, part_edit_limit, 0);
      // The first edit box gets the focus with its text selected, so typing replaces it at once.
      // This is why on_init returns false.
      if (first_edit) {
        SetFocus(part.control);
        SendMessageW(part.control, EM_SETSEL, 0, -1);
        SendMessageW(part.control, EM_SCROLLCARET, 0, 0);
        first_edit = false;
      }
    } else {
      part.control =
          CreateWindowExW(0, L"BUTTON", ::platform::as_wide(part.caption),
                          WS_CHILD | WS_VISIBLE | BS_FLAT, x, row_top_, w, h, window(),
                          reinterpret_cast<HMENU>(IDC_PART_BUTTON), ui::module_instance(), nullptr);
      if (part.control == nullptr) continue;
      SendMessageW(part.control, WM_SETFONT,
                   reinterpret_cast<WPARAM>(large_font_.get() ? large_font_.get() : font), FALSE);
      if (tooltip_ != nullptr) {
        const bool wild = variant.parts[i].kind == PatternPart::Kind::Wild;
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof(tool);
        // uId is a window handle, so the tip covers the whole button; clear_name_parts must give
        // the same handle to remove it.
        tool.uFlags = TTF_IDISHWND;
        tool.hwnd = window();
        tool.uId = reinterpret_cast<UINT_PTR>(part.control);
        tool.lpszText =
            const_cast<wchar_t *>(wild ? L"Change wild text part settings (right-click for options)"
                                       : L"Change number part settings (right-click for options)");
        SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
      }
    }
    // A row rebuilt while it is switched off must stay so; the list's reset does this when no row
    // is selected.
    if (!row_enabled_) EnableWindow(part.control, FALSE);
  }
}

// Moves the controls without redrawing each of them, then repaints the whole strip once. The
// background is erased because parts that moved leave their old places uncovered.
void ChangeTextDlg::place_parts() {
  const int h = r(32);
  const int e = r(26);
  for (const auto &part : name_parts_) {
    if (part->control == nullptr) continue;
    const int height = part->kind == NamePart::button ? h : e;
    SetWindowPos(part->control, nullptr, r(part->x), row_top_ + (h - height) / 2, r(part->width),
                 height, SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
    if (part->kind == NamePart::edit) {
      // After a change of width an edit box may stay scrolled although its text would fit. Going
      // to the start and back to the saved selection shows as much of the text as possible and
      // keeps the caret where the user is typing.
      DWORD start = 0, end = 0;
      SendMessageW(part->control, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                   reinterpret_cast<LPARAM>(&end));
      if (start != 0 || end != 0) {
        SendMessageW(part->control, EM_SETSEL, 0, 0);
        SendMessageW(part->control, EM_SCROLLCARET, 0, 0);
        SendMessageW(part->control, EM_SETSEL, start, end);
        SendMessageW(part->control, EM_SCROLLCARET, 0, 0);
      }
    }
  }
  RECT client;
  GetClientRect(window(), &client);
  RECT strip{0, row_top_, client.right, row_top_ + h};
  InvalidateRect(window(), &strip, TRUE);
}

// Each step uses the result of the one before: captions, text widths, positions, then windows.
// Callers keep ready_ false meanwhile.
void ChangeTextDlg::rebuild_row() {
  build_name_parts();
  measure_parts();
  RECT client;
  GetClientRect(window(), &client);
  layout_parts(client.right);
  create_edit_controls();
  place_parts();
}

// Remembers the state for controls created later. A box that build_variants found no use for stays
// disabled even when the row is switched on.
void ChangeTextDlg::set_row_enabled(bool on) {
  row_enabled_ = on;
  for (const auto &part : name_parts_)
    if (part->control != nullptr) EnableWindow(part->control, on);
  if (extension_box_enabled_) enable(IDC_ALLOW_EXTENSION, on);
  if (numbers_box_enabled_) enable(IDC_NUMBERS_AS_TEXT, on);
}

std::size_t ChangeTextDlg::part_position(HWND control) const {
  for (std::size_t i = 0; i < name_parts_.size(); ++i)
    if (name_parts_[i]->control == control) return i;
  // The largest possible value, so the callers' test against the number of parts also covers a
  // control that was not found.
  return std::size_t(-1);
}

// The settings dialogs work on the part inside the current variant, so after OK only the names
// have to be computed again. A text part opens nothing and leaves the result at cancel.
void ChangeTextDlg::part_clicked(HWND control) {
  const std::size_t position = part_position(control);
  PatternVariant &variant = current();
  if (position >= variant.parts.size()) return;
  PatternPart &part = variant.parts[position];
  INT_PTR result = IDCANCEL;
  if (part.kind == PatternPart::Kind::Number) {
    CChangeNumberDlg dialog(number_settings_, part, window());
    result = dialog.run_modal();
  } else if (part.kind == PatternPart::Kind::Wild) {
    CChangeWildDlg dialog(part, window());
    result = dialog.run_modal();
  }
  if (result == IDOK) recompute_names();
}

void ChangeTextDlg::part_button_menu(HWND control, POINT at) {
  const std::size_t position = part_position(control);
  PatternVariant &variant = current();
  if (position >= variant.parts.size()) return;
  // Both coordinates are -1 when the menu was called from the keyboard; it then opens just inside
  // the button's top left corner.
  if (at.x == -1 && at.y == -1) {
    RECT rect;
    GetWindowRect(control, &rect);
    at = {rect.left + 5, rect.top + 5};
  }
  if (part_menu(number_settings_.get(), variant.parts[position], window(), at)) recompute_names();
}

// Shows the list's menu and carries out the choice here, since the menu returns the command
// instead of sending it. A keyboard call opens it near the list's corner.
void ChangeTextDlg::names_menu(POINT at) {
  if (at.x == -1 && at.y == -1) {
    at = {5, 5};
    ClientToScreen(list_, &at);
  }
  HMENU resource = LoadMenuW(ui::module_instance(), MAKEINTRESOURCEW(IDM_NAMES_LIST));
  if (resource == nullptr) return;
  HMENU popup = GetSubMenu(resource, 0);
  // Fits the labels to the selection: "name(s)" becomes "name" for one row and "names" for none or
  // several.
  const std::u16string suffix = rows(true).size() == 1 ? u"" : u"s";
  for (int i = 0, n = GetMenuItemCount(popup); i < n; ++i) {
    const UINT id = GetMenuItemID(popup, i);
    // Separators have the id 0 and items with a submenu -1; neither has a label to change.
    if (id == 0 || id == UINT(-1)) continue;
    wchar_t text[128] = {};
    GetMenuStringW(popup, i, text, 128, MF_BYPOSITION);
    std::u16string label = ::platform::from_wide(text);
    if (const auto at_s = label.find(u"(s)"); at_s != std::u16string::npos)
      label.replace(at_s, 3, suffix);
    ModifyMenuW(popup, i, MF_BYPOSITION | MF_STRING, id, ::platform::as_wide(label));
  }
  const UINT chosen = UINT(TrackPopupMenu(popup, TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY,
                                          at.x, at.y, 0, list_, nullptr));
  // Destroys the popup too, as it is part of this menu. A menu closed without a choice gives 0,
  // which falls to the default case.
  DestroyMenu(resource);
  switch (chosen) {
  case ID_NAMES_COPY:
    copy_names(true);
    break;
  case ID_NAMES_PASTE:
    paste_names(true);
    break;
  case ID_NAMES_RESET: {
    const std::vector<int> selected = rows(true);
    // The marks go first, because select_pattern computes the names again and must find these rows
    // no longer pasted.
    for (int row : selected)
      if (Filename *entry = row_entry(row)) entry->pasted = false;
    select_pattern();
    if (!selected.empty()) set_row_enabled(true);
    break;
  }
  case ID_NAMES_REMOVE:
    remove_selected_files();
    break;
  case ID_NAMES_SELECT_ALL:
    // The row number -1 addresses all rows in one call.
    ListView_SetItemState(list_, -1, LVIS_SELECTED, LVIS_SELECTED);
    break;
  case ID_NAMES_INVERT:
    for (int i = 0, n = ListView_GetItemCount(list_); i < n; ++i)
      ListView_SetItemState(
          list_, i,
          (ListView_GetItemState(list_, i, LVIS_SELECTED) & LVIS_SELECTED) ? 0 : LVIS_SELECTED,
          LVIS_SELECTED);
    break;
  default:
    break;
  }
}

// ---- Messages

bool ChangeTextDlg::on_command(int id, int code, HWND control) {
  switch (id) {
  case IDC_PART_EDIT: {
    // Ignores what the edit boxes send while the row is being built.
    if (!ready_) return true;
    const std::size_t position = part_position(control);
    PatternVariant &variant = current();
    if (position >= variant.parts.size()) return true;
    // A box left by the focus goes back to the start of its text, so the beginning of a long one
    // is visible.
    if (code == EN_KILLFOCUS) {
      SendMessageW(control, EM_SETSEL, 0, 0);
      SendMessageW(control, EM_SCROLLCARET, 0, 0);
    } else if (code == EN_CHANGE) {
      std::u16string text = ui::window_text(control);
      if (text.size() > part_edit_limit) text.resize(part_edit_limit);
      NamePart &part = *name_parts_[position];
      // No change to what the part already holds, so the work below is spared.
      if (text == part.caption) return true;
      // The caption takes its copy before the text is moved into the pattern part on the next
      // line; the other way round it would be left without the text.
      part.caption = text;
      set_typed_text(variant.parts[position], std::move(text));
      recompute_names();
      // Only this caption has changed, but all parts are laid out again, since a wider box moves
      // or narrows the others.
      measure_parts(position);
      RECT client;
      GetClientRect(window(), &client);
      layout_parts(client.right);
      place_parts();
    }
    return true;
  }
  case IDC_PART_BUTTON:
    if (code == BN_CLICKED) part_clicked(control);
    return true;
  case IDC_RESET:
    if (code == BN_CLICKED) reset();
    return true;
  case IDC_COPY_NAMES:
    if (code == BN_CLICKED) copy_names(false);
    return true;
  case IDC_PASTE_NAMES:
    if (code == BN_CLICKED) paste_names(false);
    return true;
  case IDC_ALLOW_EXTENSION:
  case IDC_NUMBERS_AS_TEXT:
    if (code != BN_CLICKED) return true;
    // Only a click is remembered for later dialogs. Flags set by the program go through
    // set_checked and do not reach this.
    if (id == IDC_ALLOW_EXTENSION)
      remembered_extension_changes = checked(id);
    else
      remembered_numbers_as_text = checked(id);
    select_pattern();
    return true;
  default:
    return false;
  }
}

bool ChangeTextDlg::on_notify(NMHDR &header, LRESULT &result) {
  if (header.idFrom != IDC_NAMES_LIST) return false;
  if (header.code == LVN_GETDISPINFOW) {
    auto &info = reinterpret_cast<NMLVDISPINFOW &>(header);
    const Filename *entry = reinterpret_cast<const Filename *>(info.item.lParam);
    if (info.item.mask & LVIF_TEXT) {
      // Shown for a row without an entry, or an entry without a folder. It is static because the
      // list reads the text after this function has returned.
      static wchar_t null_text[] = L"null";
      const std::u16string *text = nullptr;
      if (entry != nullptr) {
        if (info.item.iSubItem == 0)
          text = &entry->name;
        else if (info.item.iSubItem == 1)
          text = &entry->new_name;
        else if (entry->folder != nullptr)
          text = &entry->folder->path;
      }
      // The list gets a pointer into the entry's own string, not a copy, so that string must not
      // change until the list has drawn it.
      info.item.pszText = text ? const_cast<wchar_t *>(::platform::as_wide(*text)) : null_text;
    }
    if ((info.item.mask & LVIF_STATE) && entry != nullptr)
      info.item.state = (info.item.state & ~LVIS_STATEIMAGEMASK) |
                        INDEXTOSTATEIMAGEMASK(status_image(entry->status));
    if (info.item.mask & LVIF_IMAGE) info.item.iImage = 0;
    if (info.item.mask & LVIF_INDENT) info.item.iIndent = 0;
    result = 0;
    return true;
  }
  if (header.code == LVN_GETINFOTIPW) {
    auto &tip = reinterpret_cast<NMLVGETINFOTIPW &>(header);
    const Filename *entry = tip.iItem >= 0 ? row_entry(tip.iItem) : nullptr;
    const std::u16string reason = entry ? status_reason(entry->status) : std::u16string();
    if (!reason.empty() && tip.pszText != nullptr && tip.cchTextMax > 0) {
      // The list may have put the row's cut-off text there: the reason follows it.
      std::u16string text = ::platform::from_wide(tip.pszText);
      if (!text.empty()) text += u"\n";
      text += reason;
      // Leaves one place for the closing zero; a longer text is cut to fit the list's buffer.
      const std::size_t room = std::size_t(tip.cchTextMax) - 1;
      if (text.size() > room) text.resize(room);
      std::copy(text.begin(), text.end(), reinterpret_cast<char16_t *>(tip.pszText));
      tip.pszText[text.size()] = L'\0';
    }
    result = 0;
    return true;
  }
  // Custom drawing goes down in stages, each asked for by the result of the one before: the whole
  // list, then each row, then the columns of pasted rows only. Other rows stop at the second stage
  // and are drawn as usual.
  if (header.code == NM_CUSTOMDRAW) {
    auto &draw = reinterpret_cast<NMLVCUSTOMDRAW &>(header);
    result = CDRF_DODEFAULT;
    const DWORD stage = draw.nmcd.dwDrawStage;
    if (stage == CDDS_PREPAINT) {
      result = CDRF_NOTIFYITEMDRAW;
    } else if (stage == CDDS_ITEMPREPAINT || stage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) {
      const int row = int(draw.nmcd.dwItemSpec);
      if (row < 0 || row >= ListView_GetItemCount(list_)) return true;
      const Filename *entry = row_entry(row);
      if (entry == nullptr || !entry->pasted) return true;
      if (stage == CDDS_ITEMPREPAINT) {
        result = CDRF_NOTIFYSUBITEMDRAW;
      } else {
        // The font is chosen per column, so the others get the list's own back.
        HFONT font = draw.iSubItem == 1 && bold_font_.get()
                         ? bold_font_.get()
                         : reinterpret_cast<HFONT>(SendMessageW(list_, WM_GETFONT, 0, 0));
        SelectObject(draw.nmcd.hdc, font);
        // Tells the list that another font is now selected in the device context.
        result = CDRF_NEWFONT;
      }
    }
    return true;
  }
  return false;
}

// Moves the dragged edge back so that the opposite one stays put. With a minimum of 480 and a
// rectangle from 100 to 400, dragging the left edge gives -80 to 400 and dragging the right one
// gives 100 to 580.
void ChangeTextDlg::on_sizing(WPARAM edge, RECT &rect) {
  const int min_w = r(min_width_96);
  const int min_h = r(min_height_96);
  if (rect.right - rect.left < min_w) {
    if (edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT)
      rect.left = rect.right - min_w;
    else
      rect.right = rect.left + min_w;
  }
  if (rect.bottom - rect.top < min_h) {
    if (edge != WMSZ_BOTTOM && edge != WMSZ_BOTTOMLEFT && edge != WMSZ_BOTTOMRIGHT)
      rect.top = rect.bottom - min_h;
    else
      rect.bottom = rect.top + min_h;
  }
}

void ChangeTextDlg::relayout_all() {
  RECT client;
  GetClientRect(window(), &client);
  resizer_.relayout(client.right, client.bottom);
  grip_.update();
  // WM_SIZE also comes during on_init before the row exists; there is nothing to lay out then.
  if (!name_parts_.empty()) {
    layout_parts(client.right);
    place_parts();
  }
}

bool ChangeTextDlg::on_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT &result) {
  switch (message) {
  case WM_SIZE:
    relayout_all();
    // Left unhandled on purpose, so that the usual processing of the size still takes place.
    return false;
  case WM_SIZING:
    on_sizing(wparam, *reinterpret_cast<RECT *>(lparam));
    // Tells Windows that the rectangle may have been changed and is to be used as it stands.
    result = TRUE;
    return true;
  case WM_SHOW_LEFT_OUT:
    message_box(left_out_message(model_.too_long_paths), MB_ICONEXCLAMATION);
    result = 0;
    return true;
  case WM_DPICHANGED: {
    // The new DPI must be known before the window takes its suggested size, because that change
    // brings a WM_SIZE whose layout is computed with it.
    dpi_->update(window(), LOWORD(wparam));
    const RECT *suggested = reinterpret_cast<const RECT *>(lparam);
    if (suggested != nullptr)
      SetWindowPos(window(), nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    result = 0;
    return true;
  }
  case WM_CONTEXTMENU: {
    HWND source = reinterpret_cast<HWND>(wparam);
    // These are signed screen coordinates: a monitor left of or above the main one gives negative
    // values, which LOWORD and HIWORD would turn into large positive ones.
    const POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    if (source == list_)
      names_menu(at);
    else if (GetDlgCtrlID(source) == IDC_PART_BUTTON)
      part_button_menu(source, at);
    else
      return false;
    result = 0;
    return true;
  }
  default:
    return false;
  }
}

// The fonts come first, since the captions are measured again afterwards and the layout needs
// those widths.
void ChangeTextDlg::dpi_changed(std::uint32_t, std::uint32_t) {
  row_top_ = r(80);
  // The row's and the list's fonts follow the new DPI.
  make_fonts();
  for (const auto &part : name_parts_)
    if (part->kind == NamePart::button && part->control != nullptr && large_font_.get())
      SendMessageW(part->control, WM_SETFONT, reinterpret_cast<WPARAM>(large_font_.get()), TRUE);
  measure_parts();
  RECT client;
  GetClientRect(window(), &client);
  layout_parts(client.right);
  place_parts();
  set_column_widths();
  SendMessageW(window(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_.get()));
}

// Passes mouse messages to the tooltip, which sees none of those sent to the buttons by itself.
// Without this no tip would appear.
void ChangeTextDlg::pre_translate(const MSG &message) {
  if (tooltip_ == nullptr) return;
  if ((message.message >= WM_MOUSEFIRST && message.message <= WM_MOUSELAST) ||
      message.message == WM_MOUSELEAVE)
    SendMessageW(tooltip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&message));
}

// The size is saved while the window still has it. The parts are cleared before the tooltip is
// destroyed because their tools are removed by messages to it, and clearing watching_ keeps the
// destructor from removing the watcher a second time.
void ChangeTextDlg::on_destroy() {
  resizer_.save_size(window());
  if (watching_) dpi_->remove_watcher(this);
  watching_ = false;
  clear_name_parts();
  if (tooltip_ != nullptr) DestroyWindow(tooltip_);
  tooltip_ = nullptr;
}

} // namespace tessaly
