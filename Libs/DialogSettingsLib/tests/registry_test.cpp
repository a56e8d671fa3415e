// Per-user DWORD settings: key paths, reads, writes and values of the wrong type.
#include "Libs/DialogSettingsLib/registry.h"

#include <windows.h>

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace {

// A product name of its own per test program run, so parallel runs never meet.
std::u16string test_product() {
  const std::string id = "PelorinRegistryTest-" + std::to_string(GetCurrentProcessId());
  // The id is plain ASCII, so widening it character by character loses nothing.
  return std::u16string(id.begin(), id.end());
}

// wchar_t and char16_t are both 16 bits wide on Windows, so copying the units keeps the text
// intact.
std::wstring wide(const std::u16string &text) {
  return std::wstring(text.begin(), text.end());
}

// For the tests that write to the registry; the path and constructor tests touch no key and need
// no cleanup.
class RegistryTest : public ::testing::Test {
protected:
  void TearDown() override {
    // Runs even when an ASSERT ended the test early. The tree call is needed because the tests
    // leave subkeys, which a plain key deletion would refuse.
    RegDeleteTreeW(HKEY_CURRENT_USER, wide(u"SOFTWARE\\Norvale Software\\" + product).c_str());
  }
  std::u16string product = test_product();
};

} // namespace

TEST(RegistryKeyPath, SplitsSubkeyFromValueName) {
  struct Case {
    const char16_t *value_path;
    const char16_t *key;
    const char16_t *value;
  };
  const Case cases[] = {
      {u"SuppressConfirmDlg", u"SOFTWARE\\Norvale Software\\Pelorin", u"SuppressConfirmDlg"},
      {u"Dialogs\\Width", u"SOFTWARE\\Norvale Software\\Pelorin\\Dialogs", u"Width"},
      {u"A\\B\\C", u"SOFTWARE\\Norvale Software\\Pelorin\\A\\B", u"C"},
      {u"Dialogs\\", u"SOFTWARE\\Norvale Software\\Pelorin\\Dialogs", u""},
      {u"\\Width", u"SOFTWARE\\Norvale Software\\Pelorin", u"Width"},
  };
  const Registry registry(u"Pelorin");
  for (const auto &c : cases) {
    // The filler shows that key_path really stores an empty name for "Dialogs\" and does not just
    // leave the argument alone.
    std::u16string value = u"unchanged";
    EXPECT_EQ(registry.key_path(c.value_path, value), c.key) << wide(c.value_path);
    EXPECT_EQ(value, c.value) << wide(c.value_path);
  }
}

TEST(RegistryConstruct, EmptyProductNameIsRefused) {
  // Caught by hand so that the message can be checked as well as the type.
  try {
    Registry registry(u"");
    FAIL() << "no exception";
  } catch (const std::invalid_argument &error) {
    EXPECT_STREQ(error.what(), "Registry::Registry(): Product name cannot be empty");
  }
}

TEST_F(RegistryTest, WriteCreatesTheKeyAndReadsBack) {
  const Registry registry(product);
  // Covers a value in the product key itself, one in a subkey, and one two levels down where
  // neither level exists yet.
  for (const char16_t *value_path :
       {u"SuppressConfirmDlg", u"Dialogs\\Width", u"Deep\\Er\\Value"}) {
    ASSERT_TRUE(registry.set_dword(value_path, 0xDEADBEEFu)) << wide(value_path);
    std::uint32_t value = 0;
    ASSERT_TRUE(registry.get_dword(value_path, value)) << wide(value_path);
    EXPECT_EQ(value, 0xDEADBEEFu);
  }
  // The subkey form lands below the product key.
  DWORD data = 0;
  DWORD size = sizeof(data);
  // Reads through the API directly: a wrong path used by both set_dword and get_dword would still
  // pass the round trip above.
  EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER,
                         wide(u"SOFTWARE\\Norvale Software\\" + product + u"\\Dialogs").c_str(),
                         L"Width", RRF_RT_REG_DWORD, nullptr, &data, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(data, 0xDEADBEEFu);
}

TEST_F(RegistryTest, MissingOrMistypedValueKeepsTheDefault) {
  const Registry registry(product);
  std::uint32_t value = 7;
  // This test has written nothing yet, so opening the key is what fails here.
  EXPECT_FALSE(registry.get_dword(u"NoSuchValue", value));
  EXPECT_EQ(value, 7u);

  ASSERT_TRUE(registry.set_dword(u"Other", 1)); // the key exists now
  const std::wstring key = wide(u"SOFTWARE\\Norvale Software\\" + product);
  // With its terminator this text is exactly four bytes, the size of a DWORD, so only the type
  // test in get_dword can reject it.
  const wchar_t text[] = L"1";
  ASSERT_EQ(
      RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"AsString", REG_SZ, text, sizeof(text)),
      ERROR_SUCCESS);
  // Eight bytes do not fit get_dword's buffer. The low half is 1, so a truncated read would show
  // up as 1 instead of 7.
  const BYTE eight[8] = {1, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"AsQword", REG_QWORD, eight, 8),
            ERROR_SUCCESS);
  for (const char16_t *value_path : {u"AsString", u"AsQword"}) {
    // Set again so that the second case cannot pass or fail on what the first left behind.
    value = 7;
    EXPECT_FALSE(registry.get_dword(value_path, value)) << wide(value_path);
    EXPECT_EQ(value, 7u) << wide(value_path);
  }
}
