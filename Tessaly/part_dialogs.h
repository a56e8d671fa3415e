// The settings of one number or wild part: the Change Number and Change Wild
// dialogs, the remembered Change Number choices, and the part's quick menu.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "Libs/DialogSettingsLib/registry.h"
#include "Tessaly/win_dialog.h"
#include "multirename/pattern_parts.h"

namespace tessaly {

// The Change Number choices remembered per user; values outside their range
// (a hand-edited registry) are brought into it when read.
class ChangeNumberDlgSettings {
public:
  explicit ChangeNumberDlgSettings(std::u16string product_name);

  LeadingZeros leading_zeros = LeadingZeros::NoChange;
  std::int64_t start = 1;
  std::uint32_t digits = 4;

  void store_leading_zeros(LeadingZeros value);
  void store_start(std::int64_t value); // written only when it fits 32 bits
  void store_digits(std::uint32_t value);

  static constexpr const char16_t *leading_zeros_value = u"NumberDlg LeadZeros";
  static constexpr const char16_t *start_value = u"NumberDlg Start";
  static constexpr const char16_t *digits_value = u"NumberDlg NDigits";

private:
  Registry registry_;
};

// The C runtime's reading of a number edit: leading digits count, the rest is
// ignored, no digits read as 0; saturates at the 64-bit range.
std::int64_t read_number_text(const std::u16string &text);

class CChangeWildDlg : public ui::Dialog {
public:
  CChangeWildDlg(PatternPart &part, HWND parent);

  static constexpr int max_length_digits = 3; // a name has at most 255 units

protected:
  bool on_init() override;
  void on_ok() override;
  bool on_command(int id, int code, HWND control) override;

private:
  void update_buttons();
  CaseType selected_case() const;
  // The controls set from a part's settings (the length edit is left alone).
  void show(const PatternPart &part);
  // The part as the controls now show it, the length as typed.
  PatternPart shown() const;

  PatternPart &part_;
};

class CChangeNumberDlg : public ui::Dialog {
public:
  CChangeNumberDlg(std::shared_ptr<ChangeNumberDlgSettings> settings, PatternPart &part,
                   HWND parent);

  static constexpr int max_start_chars = 20;
  static constexpr int max_digits_chars = 3;

protected:
  bool on_init() override;
  void on_ok() override;
  bool on_command(int id, int code, HWND control) override;

private:
  void update_controls();
  void show_choices(const PatternPart &part);
  // The part with the choices the radios now show.
  PatternPart chosen() const;

  std::shared_ptr<ChangeNumberDlgSettings> settings_;
  PatternPart &part_;
  LeadingZeros initial_zeros_ = LeadingZeros::NoChange;
  std::int64_t initial_start_ = 1;
  std::int32_t initial_digits_ = 4;
};

// The quick menu of a wild or number part at a screen point; true when a
// choice changed the part (false for a text part or a dismissed menu).
bool part_menu(const ChangeNumberDlgSettings *settings, PatternPart &part, HWND owner, POINT at);

} // namespace tessaly
