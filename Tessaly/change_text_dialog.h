// The Multi Rename dialog: the part row of the common pattern, the names list
// with a status image per row, and Rename through the shell.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "Libs/DialogSettingsLib/gdi_object.h"
#include "Libs/DialogSettingsLib/screen_dpi.h"
#include "Tessaly/dialog_layout.h"
#include "Tessaly/part_dialogs.h"
#include "Tessaly/shell_rename.h"
#include "Tessaly/win_dialog.h"
#include "multirename/pattern_parts.h"
#include "multirename/rename_model.h"

namespace tessaly {

// One control of the part row: an edit box for a text part, a button for a
// number or wild part. It holds no pointer into the pattern: a Reset or a
// change of variant replaces the parts, so handlers find theirs by position.
struct NamePart {
  NamePart() = default;
  NamePart(const NamePart &) = delete;
  NamePart &operator=(const NamePart &) = delete;
  ~NamePart() {
    if (control != nullptr) DestroyWindow(control);
  }
  enum Kind : std::uint32_t { edit = 0, button = 1 };
  std::u16string caption;
  std::uint32_t kind = edit;
  int text_width = 0; // 96-DPI units, as the three below
  int width = 0;
  int x = 0;
  HWND control = nullptr;
};

class ChangeTextDlg : public ui::Dialog, public ScreenDpi::ScreenDpiWatcher {
public:
  ChangeTextDlg(std::u16string product_name, HWND parent, RenameModel &model,
                RenameCalls rename_calls = system_rename_calls());
  ~ChangeTextDlg() override;

  void recompute_names();
  void select_pattern();
  void copy_names(bool selected_only);
  void paste_names(bool selected_only);
  void remove_selected_files();
  void set_row_enabled(bool on);
  void reset();
  int message_box(const std::u16string &text, UINT flags);

  void dpi_changed(std::uint32_t old_dpi, std::uint32_t new_dpi) override;

  // Layout of the part row, in pixels of the present DPI.
  int layout_parts(int client_width);
  int shrink_widest_parts(int need);
  const std::vector<std::unique_ptr<NamePart>> &name_parts() const { return name_parts_; }

  // The two check boxes' last states while the library stays loaded.
  static bool remembered_extension_changes;
  static bool remembered_numbers_as_text;

protected:
  bool on_init() override;
  void on_ok() override;
  bool on_command(int id, int code, HWND control) override;
  bool on_notify(NMHDR &header, LRESULT &result) override;
  bool on_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT &result) override;
  void pre_translate(const MSG &message) override;
  void on_destroy() override;

private:
  PatternVariant &current() {
    return variants_.variants[variant_index(numbers_as_text_, allow_extension_changes_)];
  }
  void build_variants();
  void refresh_minimums();
  void rebuild_row();
  void build_name_parts();
  void measure_parts(std::size_t only = std::size_t(-1));
  void create_edit_controls();
  void place_parts();
  void clear_name_parts();
  void set_column_widths();
  int names_column_width() const;
  void fill_list();
  void make_fonts();
  std::vector<int> rows(bool selected_only) const;
  Filename *row_entry(int row) const;
  std::size_t part_position(HWND control) const;
  void part_clicked(HWND control);
  void names_menu(POINT at);
  void part_button_menu(HWND control, POINT at);
  void on_sizing(WPARAM edge, RECT &rect);
  void relayout_all();
  int r(int units) const { return to_pixels(units, dpi_->dpi()); }

  std::u16string product_name_;
  std::shared_ptr<ScreenDpi> dpi_;
  DpiSmallIcon icon_;
  RenameModel &model_;
  DialogResizer resizer_;
  SizeGrip grip_;
  RenameCalls rename_calls_;
  int row_top_ = 80;
  bool allow_extension_changes_ = false;
  bool extension_box_enabled_ = true;
  bool numbers_as_text_ = false;
  bool numbers_box_enabled_ = true;
  bool row_enabled_ = true;
  bool all_folders_ = false;
  PatternVariants variants_;
  std::vector<std::unique_ptr<NamePart>> name_parts_;
  HWND list_ = nullptr;
  HIMAGELIST state_images_ = nullptr;
  bool ready_ = false;
  bool watching_ = false;
  GdiObject<HFONT> bold_font_;
  GdiObject<HFONT> large_font_;
  HWND tooltip_ = nullptr;
  std::shared_ptr<ChangeNumberDlgSettings> number_settings_;
};

} // namespace tessaly
