// The text of WinLastErrorException and the form of its error codes.
#include "core/win_error.h"

#include <gtest/gtest.h>

#include <string>

#include "core/platform/error_text.h"
#include "core/text_conversion.h"

namespace {

// The cases sit on both sides of the top bit, because format_error_code picks the form by the sign
// of the code as a 32-bit integer: 2147483647 stays decimal, while 2147483648 turns negative and
// gives "0x80000000".
TEST(WinError, CodeText) {
  struct Case {
    std::uint32_t code;
    const char *text;
  } cases[] = {
      {0, "0"},
      {5, "5"},
      {1450, "1450"},
      {2147483647u, "2147483647"},
      {2147483648u, "0x80000000"},
      {0x8007000Eu, "0x8007000e"},
      {0x80000001u, "0x80000001"},
      {4294967295u, "0xffffffff"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(WinLastErrorException::format_error_code(c.code), c.text) << c.code;
  }
}

TEST(WinError, CodeWithoutSystemTextEndsWithTheCode) {
  // The whole message is compared, so the code must be one the system has no text for; a text
  // would add ": " and more after the number.
  const WinLastErrorException error("WriteFile", 99999);
  EXPECT_STREQ(error.what(), "WriteFile() failed with error 99999");
  EXPECT_EQ(error.code(), 99999u);
  const WinLastErrorException hresult("CoCreateInstance", 0xA0001234u);
  EXPECT_STREQ(hresult.what(), "CoCreateInstance() failed with error 0xa0001234");
}

TEST(WinError, ReadsTheLastErrorCode) {
  platform::set_last_error_code(99998);
  // Built directly after the code is set, since the one-argument constructor reads the thread's
  // last error and a call in between could change it.
  const WinLastErrorException error("CreateProcessW");
  EXPECT_EQ(error.code(), 99998u);
  EXPECT_STREQ(error.what(), "CreateProcessW() failed with error 99998");
}

TEST(WinError, SystemTextIsUtf8WithoutLineBreak) {
#if !defined(_WIN32)
  GTEST_SKIP() << "the POSIX stand-in has no Windows message texts";
#else
  for (std::uint32_t code : {2u, 5u, 232u}) {
    const WinLastErrorException error("WriteFile", code);
    const std::string prefix = "WriteFile() failed with error " + std::to_string(code) + ": ";
    const std::string message = error.what();
    // The prefix ends in ": ", which the constructor adds only before a system text, so a longer
    // message proves there was one.
    ASSERT_GT(message.size(), prefix.size()) << message;
    EXPECT_EQ(message.substr(0, prefix.size()), prefix);
    EXPECT_NE(message.back(), '\n');
    EXPECT_NE(message.back(), '\r');
    EXPECT_EQ(message.find('\r'), std::string::npos);
    // Valid UTF-8: a round trip keeps every byte.
    EXPECT_EQ(wstring_to_utf8(utf8_to_wstring(message)), message);
  }
#endif
}

} // namespace
