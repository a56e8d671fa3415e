// The settings of one number or wild part.
#include "Tessaly/part_dialogs.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <utility>

#include "Tessaly/resource.h"
#include "core/platform/win32_text.h"
#include "multirename/library_strings.h"

namespace tessaly {

namespace {

// Edits the settings of one pattern part, through a dialog for a wild or a number part or through
// a popup menu. Both dialogs refer to the caller's part but work on a copy put together from the
// controls; the part itself is written in on_ok alone, so leaving a dialog another way changes
// nothing. Reset and Clear alter such a copy, show it, and then have the enabled states worked out
// afresh. ChangeNumberDlgSettings keeps the last number choices in the registry and supplies both
// the number dialog's starting values and the menu's renumber entry.
std::u16string decimal(std::int64_t value) {
  wchar_t text[32];
  swprintf(text, 32, L"%lld", static_cast<long long>(value));
  return ::platform::from_wide(text);
}

void limit_text(HWND edit, int characters) {
  SendMessageW(edit, EM_LIMITTEXT, WPARAM(characters), 0);
}

} // namespace

// Reads as far as the digits go: "12abc" gives 12, and text without a leading number, empty text
// included, gives 0. Numbers beyond 64 bits stop at the type's limits, so callers still have to
// bring the result into their own range.
std::int64_t read_number_text(const std::u16string &text) {
  return _wcstoi64(::platform::as_wide(text), nullptr, 10);
}

// A value absent from the registry leaves the member's default in place. What is read is checked
// here, because the registry can hold any number.
ChangeNumberDlgSettings::ChangeNumberDlgSettings(std::u16string product_name)
    : registry_(std::move(product_name)) {
  std::uint32_t value = 0;
  // The enumerator's number is what gets stored, so changing the order of LeadingZeros would
  // change the meaning of saved settings.
  if (registry_.get_dword(leading_zeros_value, value))
    leading_zeros = value <= 2 ? LeadingZeros(value) : LeadingZeros::NoChange;
  // Negative starts survive the unsigned registry type: -1 is stored as 0xFFFFFFFF and the cast
  // brings it back.
  if (registry_.get_dword(start_value, value)) start = std::int32_t(value);
  if (registry_.get_dword(digits_value, value))
    digits = std::min<std::uint32_t>(value, std::uint32_t(max_number_digits));
}

void ChangeNumberDlgSettings::store_leading_zeros(LeadingZeros value) {
  leading_zeros = value;
  registry_.set_dword(leading_zeros_value, std::uint32_t(value));
}

// The full 64-bit start holds for the life of this object, but the registry value has 32 bits. A
// start such as 5000000000 is therefore not saved, and the previously saved one stays.
void ChangeNumberDlgSettings::store_start(std::int64_t value) {
  start = value;
  if (value >= INT32_MIN && value <= INT32_MAX)
    registry_.set_dword(start_value, std::uint32_t(std::int32_t(value)));
}

void ChangeNumberDlgSettings::store_digits(std::uint32_t value) {
  digits = std::min<std::uint32_t>(value, std::uint32_t(max_number_digits));
  registry_.set_dword(digits_value, digits);
}

// ---- Change Wild

namespace {

struct CaseEntry {
  const wchar_t *text;
  CaseType type;
};
// The combo box is filled from this table. Each item carries its CaseType as item data, so entries
// may be reordered here without touching the code that reads the selection.
constexpr CaseEntry case_entries[] = {
    {L"Unchanged", CaseType::Unchanged},
    {L"UPPER CASE", CaseType::UpperCase},
    {L"lower case", CaseType::LowerCase},
    {L"Title Case", CaseType::TitleCase},
    {L"Sentence case", CaseType::SentenceCase},
    {L"camelCase", CaseType::CamelCase},
    {L"PascalCase", CaseType::PascalCase},
    {L"snake_case", CaseType::SnakeCase},
    {L"SNAKE_CASE_UPPER", CaseType::SnakeCaseUpper},
    {L"kebab-case", CaseType::KebabCase},
    {L"KEBAB-CASE-UPPER", CaseType::KebabCaseUpper},
};

} // namespace

CChangeWildDlg::CChangeWildDlg(PatternPart &part, HWND parent)
    : Dialog(IDD_CHANGE_WILD, parent), part_(part) {}

bool CChangeWildDlg::on_init() {
  limit_text(item(IDC_WILD_LENGTH), max_length_digits);
  set_item_text(IDC_WILD_LENGTH, decimal(part_.length));
  HWND list = item(IDC_WILD_CASE);
  for (const auto &entry : case_entries) {
    // The index comes from the control, not from a counter, so the data lands on the right item
    // even if the list sorts its strings.
    const auto index = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.text));
    SendMessageW(list, CB_SETITEMDATA, WPARAM(index), LPARAM(entry.type));
  }
  show(part_);
  update_buttons();
  return true;
}

// Sets the check box, the length's enabled state and the case, but not the length text. on_init
// and the Clear button write that text themselves.
void CChangeWildDlg::show(const PatternPart &part) {
  set_checked(IDC_WILD_TRUNCATE, part.truncate);
  enable(IDC_WILD_LENGTH, part.truncate);
  HWND list = item(IDC_WILD_CASE);
  const auto count = SendMessageW(list, CB_GETCOUNT, 0, 0);
  for (LRESULT index = 0; index < count; ++index)
    if (CaseType(SendMessageW(list, CB_GETITEMDATA, WPARAM(index), 0)) == part.case_type) {
      SendMessageW(list, CB_SETCURSEL, WPARAM(index), 0);
      break;
    }
}

// Starts from the caller's part so that fields without a control here carry over unchanged.
PatternPart CChangeWildDlg::shown() const {
  PatternPart part = part_;
  part.case_type = selected_case();
  part.truncate = checked(IDC_WILD_TRUNCATE);
  // As typed, before OK brings it into range: the edit holds three characters.
  part.length = std::int32_t(
      std::clamp<std::int64_t>(read_number_text(item_text(IDC_WILD_LENGTH)), INT32_MIN, INT32_MAX));
  return part;
}

CaseType CChangeWildDlg::selected_case() const {
  HWND list = item(IDC_WILD_CASE);
  const auto index = SendMessageW(list, CB_GETCURSEL, 0, 0);
  // With nothing selected there is no item data to read, so the case counts as unchanged.
  if (index == CB_ERR) return CaseType::Unchanged;
  return CaseType(SendMessageW(list, CB_GETITEMDATA, WPARAM(index), 0));
}

// Judges by what the controls show now, not by the stored part. keep_focus_enabled comes last
// because a button just pressed may be disabled here while it still has the focus.
void CChangeWildDlg::update_buttons() {
  const PatternPart part = shown();
  enable(IDC_WILD_RESET, part_can_reset(part));
  enable(IDC_WILD_CLEAR, part_can_clear_text(part));
  keep_focus_enabled();
}

// Returns false for notifications it has no use for. The handled ones leave the switch and reach
// update_buttons, as each can change whether Reset or Clear applies.
bool CChangeWildDlg::on_command(int id, int code, HWND) {
  switch (id) {
  case IDC_WILD_RESET: {
    if (code != BN_CLICKED) return false;
    PatternPart part = shown();
    reset_part_settings(part);
    show(part);
    break;
  }
  case IDC_WILD_CLEAR: {
    if (code != BN_CLICKED) return false;
    PatternPart part = shown();
    clear_part_text(part);
    show(part);
    set_item_text(IDC_WILD_LENGTH, decimal(part.length));
    break;
  }
  case IDC_WILD_TRUNCATE:
    if (code != BN_CLICKED) return false;
    enable(IDC_WILD_LENGTH, checked(IDC_WILD_TRUNCATE));
    break;
  case IDC_WILD_CASE:
    if (code != CBN_SELCHANGE) return false;
    break;
  case IDC_WILD_LENGTH:
    if (code != EN_CHANGE) return false;
    break;
  default:
    return false;
  }
  update_buttons();
  return true;
}

void CChangeWildDlg::on_ok() {
  const PatternPart part = shown();
  part_.case_type = part.case_type;
  part_.truncate = part.truncate;
  // Three characters can also hold a sign: "-5" is read as -5 and stored as 0. The length is kept
  // even when truncation is off.
  part_.length = std::clamp(part.length, 0, 999);
  end(IDOK);
}

// ---- Change Number

CChangeNumberDlg::CChangeNumberDlg(std::shared_ptr<ChangeNumberDlgSettings> settings,
                                   PatternPart &part, HWND parent)
    : Dialog(IDD_CHANGE_NUMBER, parent), settings_(std::move(settings)), part_(part) {}

// The edits start from the part's own values where those are in use, else from the remembered
// settings: a part that does not renumber shows the last used start. The three initial values are
// kept so that on_ok can tell what the user changed.
bool CChangeNumberDlg::on_init() {
  initial_zeros_ = part_.leading_zeros;
  initial_start_ = part_.renumber ? renumber_start(part_) : settings_->start;
  initial_digits_ = part_.leading_zeros == LeadingZeros::MakeDigits
                        ? part_.length
                        : std::int32_t(settings_->digits);
  show_choices(part_);
  limit_text(item(IDC_NUMBER_START), max_start_chars);
  limit_text(item(IDC_NUMBER_DIGITS), max_digits_chars);
  set_item_text(IDC_NUMBER_START, decimal(initial_start_));
  set_item_text(IDC_NUMBER_DIGITS, decimal(initial_digits_));
  update_controls();
  return true;
}

// Clear is tested before renumber, so a part with both flags set shows as cleared.
// CheckRadioButton unchecks the rest of the id range, which requires the ids of each group to be
// consecutive.
void CChangeNumberDlg::show_choices(const PatternPart &part) {
  CheckRadioButton(window(), IDC_NUMBER_NO_CHANGE, IDC_NUMBER_RENUMBER,
                   part.clear      ? IDC_NUMBER_CLEAR_TEXT
                   : part.renumber ? IDC_NUMBER_RENUMBER
                                   : IDC_NUMBER_NO_CHANGE);
  CheckRadioButton(window(), IDC_ZEROS_NO_CHANGE, IDC_ZEROS_MAKE,
                   part.leading_zeros == LeadingZeros::MakeDigits ? IDC_ZEROS_MAKE
                   : part.leading_zeros == LeadingZeros::Remove   ? IDC_ZEROS_REMOVE
                                                                  : IDC_ZEROS_NO_CHANGE);
}

// Covers the radio buttons only; start and length are still the part's old values, because on_ok
// reads the two edits itself.
PatternPart CChangeNumberDlg::chosen() const {
  PatternPart part = part_;
  part.clear = checked(IDC_NUMBER_CLEAR_TEXT);
  part.renumber = checked(IDC_NUMBER_RENUMBER);
  part.leading_zeros = checked(IDC_ZEROS_REMOVE) ? LeadingZeros::Remove
                       : checked(IDC_ZEROS_MAKE) ? LeadingZeros::MakeDigits
                                                 : LeadingZeros::NoChange;
  return part;
}

// Clearing the text makes leading zeros pointless, so that group is disabled with it. The digits
// edit needs both conditions: text not cleared and a fixed number of digits chosen.
void CChangeNumberDlg::update_controls() {
  const PatternPart part = chosen();
  enable(IDC_NUMBER_RESET, part_can_reset(part));
  enable(IDC_NUMBER_CLEAR, part_can_clear_text(part));
  for (int id : {IDC_ZEROS_NO_CHANGE, IDC_ZEROS_REMOVE, IDC_ZEROS_MAKE})
    enable(id, !part.clear);
  enable(IDC_NUMBER_START, part.renumber);
  enable(IDC_NUMBER_DIGITS, !part.clear && part.leading_zeros == LeadingZeros::MakeDigits);
  keep_focus_enabled();
}

// The radio buttons need no work of their own, as update_controls reads their state. Reset and
// Clear bring the radio buttons up to date but leave the text in both edits.
bool CChangeNumberDlg::on_command(int id, int code, HWND) {
  if (code != BN_CLICKED) return false;
  switch (id) {
  case IDC_NUMBER_RESET:
  case IDC_NUMBER_CLEAR: {
    PatternPart part = chosen();
    if (id == IDC_NUMBER_RESET)
      reset_part_settings(part);
    else
      clear_part_text(part);
    show_choices(part);
    break;
  }
  case IDC_NUMBER_NO_CHANGE:
  case IDC_NUMBER_CLEAR_TEXT:
  case IDC_NUMBER_RENUMBER:
  case IDC_ZEROS_NO_CHANGE:
  case IDC_ZEROS_REMOVE:
  case IDC_ZEROS_MAKE:
    break;
  default:
    return false;
  }
  update_controls();
  return true;
}

void CChangeNumberDlg::on_ok() {
  const PatternPart part = chosen();
  part_.clear = part.clear;
  part_.renumber = part.renumber;
  const std::int64_t start = read_number_text(item_text(IDC_NUMBER_START));
  // Without renumbering the part keeps its old start, though a start typed before switching
  // renumbering off is still remembered in the settings below.
  if (part_.renumber) part_.start = start;
  part_.leading_zeros = part.leading_zeros;
  // The edit takes three digits; a pasted longer text still cannot go past the bound.
  const auto digits = std::int32_t(std::clamp<std::int64_t>(
      read_number_text(item_text(IDC_NUMBER_DIGITS)), 0, max_number_digits));
  part_.length = digits;
  // Only values that differ from those shown at the start are remembered, so confirming a part
  // with its own start or digits untouched does not replace the user's last choices.
  if (part_.leading_zeros != initial_zeros_) settings_->store_leading_zeros(part_.leading_zeros);
  if (start != initial_start_) settings_->store_start(start);
  if (digits != initial_digits_) settings_->store_digits(std::uint32_t(digits));
  end(IDOK);
}

// ---- The part menu

bool part_menu(const ChangeNumberDlgSettings *settings, PatternPart &part, HWND owner, POINT at) {
  if (part.kind == PatternPart::Kind::Text) return false;
  HMENU menu = CreatePopupMenu();
  if (menu == nullptr) return false;
  const auto add = [&](UINT id, const std::u16string &text, bool enabled) {
    AppendMenuW(menu, MF_STRING | (enabled ? 0 : MF_GRAYED), id, ::platform::as_wide(text));
  };
  const bool wild = part.kind == PatternPart::Kind::Wild;
  const std::int64_t settings_start = settings ? settings->start : 1;
  const bool settings_digits = settings && settings->leading_zeros == LeadingZeros::MakeDigits;
  add(ID_PART_RESET, ui::load_string(IDS_RESET), part_can_reset(part));
  add(ID_PART_CLEAR_TEXT, ui::load_string(IDS_CLEAR_TEXT), part_can_clear_text(part));
  if (!wild) {
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    DWORD_PTR arguments[2] = {DWORD_PTR(settings_start),
                              DWORD_PTR(settings ? settings->digits : 0)};
    const std::u16string text = ui::format_message(
        ui::load_string(settings_digits ? IDS_RENUMBER_FROM_DIGITS : IDS_RENUMBER_FROM), arguments);
    // The entry is greyed when the part already renumbers the way the settings say. With settings
    // of start 1 and three made digits, a part renumbering from 1 with length 3 greys it, while
    // one with length 2 does not.
    const bool already =
        part.renumber && (settings == nullptr ||
                          ((part.leading_zeros == LeadingZeros::MakeDigits) == settings_digits &&
                           renumber_start(part) == settings->start &&
                           part.length == std::int32_t(settings->digits)));
    add(ID_PART_RENUMBER, text, !already);
  }
  // TPM_RETURNCMD makes the call return the chosen id instead of sending the owner a command.
  // Dismissing the menu gives 0, which ends in the default case.
  const UINT chosen = UINT(TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY,
                                          at.x, at.y, 0, owner, nullptr));
  DestroyMenu(menu);
  switch (chosen) {
  case ID_PART_RESET:
    reset_part_settings(part);
    return true;
  case ID_PART_CLEAR_TEXT:
    clear_part_text(part);
    return true;
  case ID_PART_RENUMBER:
    // A cleared part takes precedence over renumbering when the dialog shows it, so the flag has
    // to go for the new choice to count.
    part.clear = false;
    part.renumber = true;
    part.start = settings_start;
    if (settings_digits) {
      part.leading_zeros = LeadingZeros::MakeDigits;
      part.length = std::int32_t(settings->digits);
    } else {
      part.leading_zeros = LeadingZeros::NoChange;
    }
    return true;
  default:
    return false;
  }
}

} // namespace tessaly
