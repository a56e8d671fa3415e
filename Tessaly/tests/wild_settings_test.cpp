// The Change Wild dialog over one wild part: what its controls show of the
// part, what OK stores and Cancel does not, and how it takes length texts
// that are not a plain number. The dialog runs on the test's thread from the
// built library's resources; a helper thread drives it.
#include "Tessaly/part_dialogs.h"

#include <windows.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NorvalesExplorerMenu/tests/ui_driver.h"
#include "Tessaly/resource.h"
#include "core/tests/test_support.h"

namespace {

using namespace tessaly;
using namespace ui_driver;

// The controls as the user sees them.
struct Shown {
  bool truncate = false;
  bool length_enabled = false;
  std::wstring length;
  std::wstring case_text;
  bool reset_enabled = false;
  bool clear_enabled = false;
  bool operator==(const Shown &) const = default;
  friend void PrintTo(const Shown &s, std::ostream *out) {
    *out << "truncate " << s.truncate << ", length edit " << (s.length_enabled ? "on" : "off")
         << " \"" << std::string(s.length.begin(), s.length.end()) << "\", case \""
         << std::string(s.case_text.begin(), s.case_text.end()) << "\", reset " << s.reset_enabled
         << ", clear " << s.clear_enabled;
  }
};

bool enabled(HWND dialog, int id) {
  return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE;
}

Shown read_controls(HWND dialog) {
  Shown shown;
  shown.truncate = IsDlgButtonChecked(dialog, IDC_WILD_TRUNCATE) == BST_CHECKED;
  shown.length_enabled = enabled(dialog, IDC_WILD_LENGTH);
  shown.length = item_text(dialog, IDC_WILD_LENGTH);
  const LRESULT index = SendDlgItemMessageW(dialog, IDC_WILD_CASE, CB_GETCURSEL, 0, 0);
  if (index != CB_ERR) {
    wchar_t text[64] = {};
    SendDlgItemMessageW(dialog, IDC_WILD_CASE, CB_GETLBTEXT, WPARAM(index),
                        reinterpret_cast<LPARAM>(text));
    shown.case_text = text;
  }
  shown.reset_enabled = enabled(dialog, IDC_WILD_RESET);
  shown.clear_enabled = enabled(dialog, IDC_WILD_CLEAR);
  return shown;
}

// Chooses a case entry by its position, as a pick from the list would.
void choose_case(HWND dialog, int index) {
  SendDlgItemMessageW(dialog, IDC_WILD_CASE, CB_SETCURSEL, WPARAM(index), 0);
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_WILD_CASE, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_WILD_CASE)));
}

// Sets the length edit's text; the edit tells the dialog itself (EN_CHANGE).
void type_length(HWND dialog, const wchar_t *text) {
  SetDlgItemTextW(dialog, IDC_WILD_LENGTH, text);
}

void set_truncate(HWND dialog, bool on) {
  SendDlgItemMessageW(dialog, IDC_WILD_TRUNCATE, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_WILD_TRUNCATE, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_WILD_TRUNCATE)));
}

// The control that has the keyboard focus in the dialog's thread.
HWND focus_of(HWND dialog) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

PatternPart wild_part(bool truncate, std::int32_t length, CaseType case_type) {
  PatternPart part;
  part.kind = PatternPart::Kind::Wild;
  part.truncate = truncate;
  part.length = length;
  part.case_type = case_type;
  part.find = u"a";
  part.replace = u"b";
  return part;
}

class WildSettings : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // The dialog's template and the manifest come from the built library, as in use.
    const std::filesystem::path dll = test_support::binary_folder() / "Tessaly.dll";
    library_ = LoadLibraryExW(dll.wstring().c_str(), nullptr,
                              LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    ui::set_module_instance(library_);
  }
  static void TearDownTestSuite() {
    ui::set_module_instance(nullptr);
    if (library_ != nullptr) FreeLibrary(library_);
  }
  void SetUp() override { ASSERT_NE(library_, nullptr); }

  // Shows the dialog over `part` while `steps` drive it; the dialog's result.
  static INT_PTR run(PatternPart &part, const std::function<void(HWND)> &steps) {
    const ui::ActivationScope activation;
    CChangeWildDlg dialog(part, nullptr);
    Helper helper([&] {
      HWND window = wait_for_dialog(L"Change Wild");
      if (window == nullptr) return;
      steps(window);
      // A step that left the dialog open must not hang the test.
      if (IsWindow(window) &&
          !wait_until([&] { return !IsWindow(window); }, std::chrono::seconds(5)))
        press(window, IDCANCEL);
    });
    const INT_PTR result = dialog.run_modal();
    helper.join();
    return result;
  }

  static HMODULE library_;
};

HMODULE WildSettings::library_ = nullptr;

TEST_F(WildSettings, TheControlsShowThePartsSettings) {
  struct Case {
    const char *name;
    PatternPart part;
    Shown expected;
  };
  const Case cases[] = {
      {"untouched part",
       wild_part(false, 12, CaseType::Unchanged),
       {false, false, L"12", L"Unchanged", false, true}},
      {"truncated to nothing",
       wild_part(true, 0, CaseType::SnakeCase),
       {true, true, L"0", L"snake_case", true, false}},
      {"truncated, case kept",
       wild_part(true, 5, CaseType::Unchanged),
       {true, true, L"5", L"Unchanged", true, true}},
      {"a case only",
       wild_part(false, 0, CaseType::KebabCaseUpper),
       {false, false, L"0", L"KEBAB-CASE-UPPER", true, true}},
  };
  for (const auto &c : cases) {
    PatternPart part = c.part;
    Shown shown;
    run(part, [&](HWND dialog) {
      shown = read_controls(dialog);
      press(dialog, IDCANCEL);
    });
    EXPECT_EQ(shown, c.expected) << c.name;
  }
}

TEST_F(WildSettings, TheCaseListHoldsEveryCaseInItsOrder) {
  PatternPart part = wild_part(false, 0, CaseType::Unchanged);
  std::vector<std::wstring> texts;
  std::vector<LRESULT> data;
  run(part, [&](HWND dialog) {
    const LRESULT count = SendDlgItemMessageW(dialog, IDC_WILD_CASE, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      wchar_t text[64] = {};
      SendDlgItemMessageW(dialog, IDC_WILD_CASE, CB_GETLBTEXT, WPARAM(i),
                          reinterpret_cast<LPARAM>(text));
      texts.push_back(text);
      data.push_back(SendDlgItemMessageW(dialog, IDC_WILD_CASE, CB_GETITEMDATA, WPARAM(i), 0));
    }
    press(dialog, IDCANCEL);
  });
  EXPECT_EQ(texts,
            (std::vector<std::wstring>{L"Unchanged", L"UPPER CASE", L"lower case", L"Title Case",
                                       L"Sentence case", L"camelCase", L"PascalCase", L"snake_case",
                                       L"SNAKE_CASE_UPPER", L"kebab-case", L"KEBAB-CASE-UPPER"}));
  EXPECT_EQ(data, (std::vector<LRESULT>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(WildSettings, OkStoresWhatTheControlsShow) {
  struct Case {
    const char *name;
    bool truncate;
    const wchar_t *length;
    int case_index;
    PatternPart expected;
  };
  const Case cases[] = {
      {"truncated, title case", true, L"42", 3, wild_part(true, 42, CaseType::TitleCase)},
      // The length is taken even while the box is clear.
      {"box clear", false, L"7", 10, wild_part(false, 7, CaseType::KebabCaseUpper)},
  };
  for (const auto &c : cases) {
    PatternPart part = wild_part(false, 3, CaseType::LowerCase);
    const INT_PTR result = run(part, [&](HWND dialog) {
      set_truncate(dialog, c.truncate);
      type_length(dialog, c.length);
      choose_case(dialog, c.case_index);
      press(dialog, IDOK);
    });
    EXPECT_EQ(result, IDOK) << c.name;
    // Find and replace are not this dialog's: they come through untouched.
    EXPECT_EQ(part, c.expected) << c.name;
  }
}

TEST_F(WildSettings, CancelStoresNothing) {
  const PatternPart before = wild_part(true, 9, CaseType::CamelCase);
  PatternPart part = before;
  const INT_PTR result = run(part, [&](HWND dialog) {
    set_truncate(dialog, false);
    type_length(dialog, L"120");
    choose_case(dialog, 1);
    press(dialog, IDC_WILD_RESET);
    press(dialog, IDCANCEL);
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(part, before);
}

TEST_F(WildSettings, ClearTextAndResetSetTheControlsAndTheFocusLeavesADisabledButton) {
  PatternPart part = wild_part(false, 17, CaseType::UpperCase);
  Shown after_clear, after_reset;
  bool focus_on_ok = false;
  const INT_PTR result = run(part, [&](HWND dialog) {
    // The focus on Clear Text, as after a click on it.
    SendMessageW(dialog, WM_NEXTDLGCTL,
                 reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDC_WILD_CLEAR)), TRUE);
    press(dialog, IDC_WILD_CLEAR);
    wait_until([&] { return !enabled(dialog, IDC_WILD_CLEAR); });
    after_clear = read_controls(dialog);
    focus_on_ok = focus_of(dialog) == GetDlgItem(dialog, IDOK);
    press(dialog, IDC_WILD_RESET);
    wait_until([&] { return !enabled(dialog, IDC_WILD_RESET); });
    after_reset = read_controls(dialog);
    press(dialog, IDOK);
  });
  EXPECT_EQ(after_clear, (Shown{true, true, L"0", L"UPPER CASE", true, false}));
  EXPECT_TRUE(focus_on_ok);
  // Reset leaves the length as it stands; only the box and the case go back.
  EXPECT_EQ(after_reset, (Shown{false, false, L"0", L"Unchanged", false, true}));
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(part, wild_part(false, 0, CaseType::Unchanged));
}

TEST_F(WildSettings, LengthTextsThatAreNoPlainNumber) {
  struct Case {
    const wchar_t *text;
    std::int32_t stored;
    bool clear_enabled; // with the box checked: off when the text reads as 0
  };
  const Case cases[] = {
      {L"12abc", 12, true},   {L"abc", 0, false}, {L"", 0, false},
      {L"007", 7, true},      {L"-5", 0, true}, // below the range: stored as 0
      {L"123456", 999, true},                   // set past the edit's limit: at most 999
  };
  for (const auto &c : cases) {
    PatternPart part = wild_part(true, 4, CaseType::Unchanged);
    bool clear_enabled = false;
    run(part, [&](HWND dialog) {
      type_length(dialog, c.text);
      clear_enabled = enabled(dialog, IDC_WILD_CLEAR);
      press(dialog, IDOK);
    });
    const std::string name(c.text, c.text + wcslen(c.text));
    EXPECT_EQ(part.length, c.stored) << name;
    EXPECT_EQ(clear_enabled, c.clear_enabled) << name;
  }
}

TEST_F(WildSettings, TheLengthEditTakesThreeDigitsOnly) {
  PatternPart part = wild_part(true, 4, CaseType::Unchanged);
  LRESULT limit = 0;
  LONG_PTR style = 0;
  run(part, [&](HWND dialog) {
    limit = SendDlgItemMessageW(dialog, IDC_WILD_LENGTH, EM_GETLIMITTEXT, 0, 0);
    style = GetWindowLongPtrW(GetDlgItem(dialog, IDC_WILD_LENGTH), GWL_STYLE);
    press(dialog, IDCANCEL);
  });
  EXPECT_EQ(limit, 3);
  EXPECT_NE(style & ES_NUMBER, 0);
}

} // namespace
