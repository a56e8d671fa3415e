// The remembered Change Number choices: what is read back from the registry,
// including values no dialog would have written, and what is written.
#include "Tessaly/part_dialogs.h"

#include <windows.h>

#include <climits>

#include <gtest/gtest.h>

namespace {

using namespace tessaly;

// A product of its own, so the dialog tests' values are never touched.
constexpr const char16_t *product = u"Pelorin number settings test";
// Ends in the same text as `product`, because the settings are opened by product name while the
// fixture reaches the registry directly. If the two differ, the tests plant and read values in a
// key the settings never look at.
constexpr const wchar_t *key = L"SOFTWARE\\Norvale Software\\Pelorin number settings test";

class NumberSettings : public ::testing::Test {
protected:
  // Also cleared before each test, so values left by an interrupted run cannot pass for defaults.
  // The result is ignored because the key is normally absent here.
  void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, key); }
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, key); }
  static void put(const wchar_t *name, DWORD value) {
    // Creates the key when it is missing, which it is after SetUp.
    RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_DWORD, &value, sizeof(value));
  }
  static bool get(const wchar_t *name, DWORD &value) {
    DWORD size = sizeof(value);
    // The type filter makes a value that is absent or not a REG_DWORD come back as false.
    return RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_DWORD, nullptr, &value, &size) ==
           ERROR_SUCCESS;
  }
};

TEST_F(NumberSettings, MissingValuesGiveTheDefaults) {
  const ChangeNumberDlgSettings settings(product);
  EXPECT_EQ(settings.leading_zeros, LeadingZeros::NoChange);
  EXPECT_EQ(settings.start, 1);
  EXPECT_EQ(settings.digits, 4u);
}

TEST_F(NumberSettings, StoredValuesOutsideTheirRangeAreBroughtIntoIt) {
  struct Case {
    DWORD zeros, start, digits;
    LeadingZeros expected_zeros;
    std::int64_t expected_start;
    std::uint32_t expected_digits;
  };
  // The start is the stored DWORD read as signed 32 bits: 0xFFFFFFFB is 2^32 - 5, so it gives -5,
  // and 0x80000000 gives INT32_MIN. An unknown zeros value such as 3 or 7 falls back to NoChange,
  // while a digit count over 999 is cut to 999.
  const Case cases[] = {
      {1, 10, 3, LeadingZeros::MakeDigits, 10, 3},
      {2, 0xFFFFFFFB, 6, LeadingZeros::Remove, -5, 6},
      // A hand-edited digit count would make names of gigabytes.
      {7, 0x7FFFFFFF, 0xFFFFFFFF, LeadingZeros::NoChange, INT32_MAX, 999},
      {3, 0x80000000, 1000, LeadingZeros::NoChange, INT32_MIN, 999},
  };
  for (const auto &c : cases) {
    put(L"NumberDlg LeadZeros", c.zeros);
    put(L"NumberDlg Start", c.start);
    put(L"NumberDlg NDigits", c.digits);
    // Built after the three writes, since the values are read on construction. Each round
    // overwrites all three, so nothing carries over between cases.
    const ChangeNumberDlgSettings settings(product);
    EXPECT_EQ(settings.leading_zeros, c.expected_zeros) << c.zeros;
    EXPECT_EQ(settings.start, c.expected_start) << c.start;
    EXPECT_EQ(settings.digits, c.expected_digits) << c.digits;
  }
}

TEST_F(NumberSettings, AStartIsWrittenOnlyWhenItFits32Bits) {
  ChangeNumberDlgSettings settings(product);
  DWORD value = 0;
  settings.store_start(-5);
  ASSERT_TRUE(get(L"NumberDlg Start", value));
  EXPECT_EQ(value, 0xFFFFFFFBu);
  // Above INT32_MAX (2147483647), so the object keeps it but the registry still holds the earlier
  // -5. A write cut to 32 bits would have left 705032704 instead.
  settings.store_start(5000000000);
  EXPECT_EQ(settings.start, 5000000000);
  ASSERT_TRUE(get(L"NumberDlg Start", value));
  EXPECT_EQ(value, 0xFFFFFFFBu);
  EXPECT_EQ(ChangeNumberDlgSettings(product).start, -5);
}

TEST_F(NumberSettings, ADigitCountIsWrittenWithinItsBound) {
  ChangeNumberDlgSettings settings(product);
  settings.store_digits(6);
  DWORD value = 0;
  ASSERT_TRUE(get(L"NumberDlg NDigits", value));
  EXPECT_EQ(value, 6u);
  settings.store_digits(100000);
  ASSERT_TRUE(get(L"NumberDlg NDigits", value));
  EXPECT_EQ(value, 999u);
}

TEST(NumberText, ReadsAsTheRuntimeDoes) {
  struct Case {
    const char16_t *text;
    std::int64_t value;
  };
  // Reading skips leading blanks and stops at the first character that is no digit; with no digits
  // the result is 0. The twenty-digit texts overflow 64 bits and stop at the nearest limit instead
  // of wrapping.
  const Case cases[] = {{u"42", 42},
                        {u"-7", -7},
                        {u"12abc", 12},
                        {u"abc", 0},
                        {u"", 0},
                        {u" 5", 5},
                        {u"99999999999999999999", INT64_MAX},
                        {u"-99999999999999999999", INT64_MIN}};
  for (const auto &c : cases)
    EXPECT_EQ(read_number_text(c.text), c.value) << "case " << (&c - cases);
}

} // namespace
