// UTF-8 <-> UTF-16 conversion: well-formed text, every kind of ill-formed
// input, limits, and the buffer forms' terminating NUL.
#include "core/text_conversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

struct DecodeCase {
  const char *name;
  std::string utf8;
  std::u16string expected;
};

class Utf8Decode : public testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8Decode, GivesOneReplacementPerMaximalIllFormedSubsequence) {
  const DecodeCase &c = GetParam();
  EXPECT_EQ(utf8_to_wstring(c.utf8), c.expected);
  EXPECT_EQ(utf8_decode(c.utf8), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Decode,
    testing::Values(DecodeCase{"Ascii", "abc", u"abc"},
                    DecodeCase{"TwoThreeFourBytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"é€😀"},
                    DecodeCase{"LoneContinuationByte", "a\x80z", u"a\uFFFDz"},
                    DecodeCase{"TwoContinuationBytes", "\x80\xBF", u"\uFFFD\uFFFD"},
                    DecodeCase{"CutAtEndOfThreeByteChar", "ab\xE2\x82", u"ab\uFFFD"},
                    DecodeCase{"CutAtEndOfFourByteChar", "\xF0\x9F\x98", u"\uFFFD"},
                    DecodeCase{"CutFollowedByAscii", "\xE2\x82z", u"\uFFFDz"},
                    DecodeCase{"OverlongTwoByte", "\xC0\xAF", u"\uFFFD\uFFFD"},
                    DecodeCase{"OverlongThreeByte", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
                    DecodeCase{"EncodedSurrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
                    DecodeCase{"AboveMaximum", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
                    DecodeCase{"NeverUsedByte", "\xFFx", u"\uFFFDx"},
                    // The Unicode standard's own example of maximal subparts.
                    DecodeCase{"StandardExample",
                               "a\xF1\x80\x80\xE1\x80\xC2"
                               "b\x80"
                               "c\x80\xBF"
                               "d",
                               u"a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd"},
                    DecodeCase{"ByteOrderMarkKept", "\xEF\xBB\xBFx", u"\uFEFFx"}),
    [](const testing::TestParamInfo<DecodeCase> &info) { return info.param.name; });

TEST(TextConversion, NullAndEmptyGiveEmptyTextAndABufferOfOneNul) {
  const std::vector<char16_t> only_nul{u'\0'};
  EXPECT_EQ(utf8_to_wchar_vector(nullptr), only_nul);
  EXPECT_EQ(utf8_to_wchar_vector(""), only_nul);
  EXPECT_EQ(utf8_to_wchar_vector(nullptr, 5), only_nul);
  EXPECT_EQ(utf8_to_wchar_vector("abc", 0), only_nul);
  EXPECT_EQ(utf8_to_wstring(static_cast<const char *>(nullptr)), u"");
  EXPECT_EQ(utf8_to_wstring(std::string()), u"");
  EXPECT_EQ(wstring_to_utf8(u""), "");
}

TEST(TextConversion, BufferEndsWithExactlyOneNul) {
  const std::vector<char16_t> expected{u'a', u'\u00E9', u'\0'};
  EXPECT_EQ(utf8_to_wchar_vector("a\xC3\xA9"), expected);
  EXPECT_EQ(utf8_to_wchar_vector("a\xC3\xA9xyz", 3), expected);
}

TEST(TextConversion, ByteLimit) {
  struct Case {
    const char *text;
    std::size_t limit;
    std::u16string expected;
  } cases[] = {
      {"abc", 2, u"ab"},    {"abc", 100, u"abc"},         // stops at the NUL, not at the limit
      {"abc", 0, u""},      {"a\xC3\xA9", 2, u"a\uFFFD"}, // limit cuts the two-byte character
      {"ab\0cd", 5, u"ab"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(utf8_to_wstring(c.text, c.limit), c.expected) << c.text << " limit " << c.limit;
  }
}

TEST(TextConversion, EncodeReplacesUnpairedSurrogates) {
  struct Case {
    std::u16string text;
    std::string expected;
  } cases[] = {
      {u"a\xD800z", "a\xEF\xBF\xBDz"},               // lone high surrogate
      {u"\xDC00", "\xEF\xBF\xBD"},                   // lone low surrogate
      {u"\xDC00\xD800", "\xEF\xBF\xBD\xEF\xBF\xBD"}, // reversed pair
      {u"x\xD83D", "x\xEF\xBF\xBD"},                 // high surrogate at the end
      {u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},         // a proper pair
  };
  for (const Case &c : cases)
    EXPECT_EQ(wstring_to_utf8(c.text), c.expected);
}

// Long texts are encoded in blocks, ASCII blocks copied whole: whatever
// stands at or across a block's edge is encoded as it is anywhere else.
TEST(TextConversion, EncodingDoesNotDependOnWhereTheTextStands) {
  struct Token {
    std::u16string text;
    std::string utf8;
  } tokens[] = {
      {u"\u00E9", "\xC3\xA9"},
      {u"\u4E2D", "\xE4\xB8\xAD"},
      {u"\xD83D\xDE00", "\xF0\x9F\x98\x80"}, // a pair, split by no edge
      {u"\xDC00", "\xEF\xBF\xBD"},
      {u"\xD800z", "\xEF\xBF\xBDz"},
      {std::u16string(u"\0", 1), std::string("\0", 1)},
  };
  for (const Token &token : tokens) {
    for (std::size_t before = 0; before <= 40; ++before) {
      const std::u16string text =
          std::u16string(before, u'x') + token.text + u"yyyyyyyyyyyyyyyyyyyy";
      const std::string expected = std::string(before, 'x') + token.utf8 + "yyyyyyyyyyyyyyyyyyyy";
      ASSERT_EQ(utf8_encode(text), expected) << "after " << before << " units";
      // The token at the very end too, and twice in a row.
      ASSERT_EQ(utf8_encode(std::u16string(before, u'x') + token.text + token.text),
                std::string(before, 'x') + token.utf8 + token.utf8);
    }
  }
}

TEST(TextConversion, EmbeddedNulEndsTheConversion) {
  const std::u16string wide(u"ab\0cd", 5);
  EXPECT_EQ(wstring_to_utf8(wide), "ab");
  EXPECT_EQ(utf8_to_wstring(std::string("ab\0cd", 5)), u"ab");
  // The codec itself converts exact ranges.
  EXPECT_EQ(utf8_encode(wide), std::string("ab\0cd", 5));
}

TEST(TextConversion, RoundTripsAllPlanes) {
  const std::string utf8 = "A \xC3\xA9 \xE4\xB8\xAD \xF0\x90\x80\x80 \xF4\x8F\xBF\xBF";
  const std::u16string wide = utf8_to_wstring(utf8);
  EXPECT_EQ(wide, u"A é 中 \U00010000 \U0010FFFF");
  EXPECT_EQ(wstring_to_utf8(wide), utf8);
}

TEST(TextConversion, WstringOrEmptyAndAppend) {
  EXPECT_EQ(wstring_or_empty(nullptr), u"");
  EXPECT_EQ(wstring_or_empty(u"x"), u"x");
  std::u16string text = u"a";
  append_utf8(text, static_cast<const char *>(nullptr));
  EXPECT_EQ(text, u"a");
  append_utf8(text, "\xC3\xA9");
  append_utf8(text, std::string("b"));
  EXPECT_EQ(text, u"aéb");
}

TEST(TextConversion, StartsWith) {
  struct Case {
    std::u16string text;
    const char16_t *prefix;
    bool expected;
  } cases[] = {
      {u"C:\\dir", u"C:\\", true},  {u"C:\\dir", u"", true}, {u"", u"", true},
      {u"C:", u"C:\\", false}, // text is a proper beginning of the prefix
      {u"c:\\dir", u"C:\\", false}, {u"", u"x", false},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(starts_with(c.text, c.prefix), c.expected);
  }
  EXPECT_TRUE(starts_with(u"x", nullptr));
}

} // namespace

namespace {

// Every BMP code unit on its own: non-surrogates round-trip, surrogates
// become U+FFFD.
TEST(TextConversion, EveryBmpUnitRoundTripsOrIsReplaced) {
  for (char32_t unit = 1; unit <= 0xFFFF; ++unit) {
    const std::u16string text(1, static_cast<char16_t>(unit));
    const std::u16string back = utf8_to_wstring(wstring_to_utf8(text));
    const bool surrogate = unit >= 0xD800 && unit <= 0xDFFF;
    ASSERT_EQ(back, surrogate ? u"\uFFFD" : text) << std::hex << static_cast<std::uint32_t>(unit);
  }
}

// Decoding arbitrary bytes always gives text that encodes to well-formed
// UTF-8, and well-formed input comes back byte for byte.
TEST(TextConversion, ArbitraryBytesDecodeToWellFormedText) {
  std::uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<unsigned char>(seed >> 16);
  };
  for (int round = 0; round < 20000; ++round) {
    std::string bytes(1 + round % 7, '\0');
    for (char &byte : bytes) {
      // Favour the bytes that start and continue sequences.
      const unsigned char b = next();
      byte = static_cast<char>(b < 64 ? 0x80 | (b & 0x3F) : b < 96 ? 0xE0 | (b & 0x1F) : b);
      if (byte == '\0') byte = 'a';
    }
    const std::u16string decoded = utf8_decode(bytes);
    const std::string encoded = utf8_encode(decoded);
    ASSERT_EQ(utf8_decode(encoded), decoded);
    if (decoded.find(u'\uFFFD') == std::u16string::npos) {
      ASSERT_EQ(encoded, bytes);
    }
    // One replacement at most per input byte; never more units than bytes.
    ASSERT_LE(decoded.size(), bytes.size());
  }
}

} // namespace
