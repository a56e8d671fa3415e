// Number text and the pure path text functions.
#include "core/number_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <limits>

namespace {

// No separator is passed, so the expected commas depend on the locale. The first one comes with
// the fourth digit: 999 has none, 1000 has one.
TEST(NumberText, ThousandsWithTheLocaleSeparator) {
  // Both builds run with the en-US separator ",".
  EXPECT_EQ(format_with_thousands(std::int32_t{0}), u"0");
  EXPECT_EQ(format_with_thousands(std::int32_t{999}), u"999");
  EXPECT_EQ(format_with_thousands(std::int32_t{1000}), u"1,000");
  EXPECT_EQ(format_with_thousands(std::int32_t{1234567}), u"1,234,567");
  EXPECT_EQ(format_with_thousands(std::int32_t{-123}), u"-123");
  // Groups are counted over the digits without the minus sign: -123456 is seven characters long
  // but must not become "-,123,456".
  EXPECT_EQ(format_with_thousands(std::int32_t{-1234}), u"-1,234");
  EXPECT_EQ(format_with_thousands(std::int32_t{-123456}), u"-123,456");
  // The minimum of a signed type has no positive counterpart in that type, so a plain negation
  // before formatting would overflow.
  EXPECT_EQ(format_with_thousands(std::numeric_limits<std::int32_t>::min()), u"-2,147,483,648");
  EXPECT_EQ(format_with_thousands(std::numeric_limits<std::uint32_t>::max()), u"4,294,967,295");
  EXPECT_EQ(format_with_thousands(std::numeric_limits<std::int64_t>::min()),
            u"-9,223,372,036,854,775,808");
  EXPECT_EQ(format_with_thousands(std::numeric_limits<std::uint64_t>::max()),
            u"18,446,744,073,709,551,615");
}

TEST(NumberText, InsertSeparators) {
  // The separator is an argument here, so the results do not depend on the locale. It may be
  // empty, which leaves the digits ungrouped, or longer than one character: both no-break spaces
  // go in at each group boundary of 1234567.
  struct Case {
    std::u16string digits;
    std::u16string separator;
    std::u16string expected;
  } cases[] = {
      {u"", u",", u""},
      {u"-", u",", u"-"},
      {u"-12", u",", u"-12"},
      {u"-12345", u",", u"-12,345"},
      {u"000123", u",", u"000,123"}, // grouped like any other text
      {u"1234567", u"", u"1234567"},
      {u"1234567", u"\u00A0\u00A0", u"1\u00A0\u00A0234\u00A0\u00A0567"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(insert_thousands_separators(c.digits, c.separator), c.expected);
  }
}

TEST(NumberText, ZeroPadding) {
  // The width is a minimum: 42 gets three zeros to reach 5, while widths 2, 0 and -3 neither pad
  // nor cut it.
  EXPECT_EQ(format_zero_padded(std::uint32_t{42}, 5), u"00042");
  EXPECT_EQ(format_zero_padded(std::uint32_t{42}, 2), u"42");
  EXPECT_EQ(format_zero_padded(std::uint32_t{42}, 0), u"42");
  EXPECT_EQ(format_zero_padded(std::uint32_t{42}, -3), u"42");
  EXPECT_EQ(format_zero_padded(std::numeric_limits<std::uint64_t>::max(), 22),
            u"0018446744073709551615");
  std::u16string text = u"7";
  pad_with_zeros(text, 3);
  EXPECT_EQ(text, u"007");
  // The text is padded in place, so it still holds 007 from the call before. Subtracting its
  // length from INT32_MIN in 32 bits would overflow.
  pad_with_zeros(text, INT32_MIN);
  EXPECT_EQ(text, u"007");
}

// In each row, without_extension plus extension gives path again, and stem plus extension gives
// file_name. The extension carries its dot, and parent loses the backslash before the name, so
// C:\file has the parent C: alone.
struct PathPieces {
  std::u16string path;
  std::u16string extension;
  std::u16string without_extension;
  std::u16string file_name;
  std::u16string stem;
  std::u16string parent;
};

class PathText : public testing::TestWithParam<PathPieces> {};

TEST_P(PathText, SplitsThePath) {
  const PathPieces &c = GetParam();
  EXPECT_EQ(get_extension(c.path), c.extension);
  EXPECT_EQ(remove_extension(c.path), c.without_extension);
  EXPECT_EQ(get_file_name(c.path), c.file_name);
  EXPECT_EQ(get_file_stem(c.path), c.stem);
  EXPECT_EQ(get_parent_path(c.path), c.parent);
  const WidePath wide(c.path);
  EXPECT_EQ(wide.extension(), c.extension);
  EXPECT_EQ(wide.stem(), c.stem);
  EXPECT_EQ(wide.parent_path(), c.parent);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PathText,
    testing::Values(
        PathPieces{u"C:\\a.b\\file", u"", u"C:\\a.b\\file", u"file", u"file", u"C:\\a.b"},
        PathPieces{u"C:\\dir\\archive.tar.gz", u".gz", u"C:\\dir\\archive.tar", u"archive.tar.gz",
                   u"archive.tar", u"C:\\dir"},
        PathPieces{u"C:\\dir\\.profile", u".profile", u"C:\\dir\\", u".profile", u"", u"C:\\dir"},
        PathPieces{u"C:\\dir\\name.", u".", u"C:\\dir\\name", u"name.", u"name", u"C:\\dir"},
        PathPieces{u"plain", u"", u"plain", u"plain", u"plain", u""},
        PathPieces{u"C:\\file", u"", u"C:\\file", u"file", u"file", u"C:"},
        PathPieces{u"C:\\dir\\", u"", u"C:\\dir\\", u"", u"", u"C:\\dir"},
        PathPieces{u"a/b.c", u".c", u"a/b", u"a/b.c", u"a/b", u""})); // '/' is no separator

TEST(PathText, FindExtensionPos) {
  // The position counts from the start of the whole path: x, the backslash and a take 0 to 2, so
  // the dot is at 3.
  EXPECT_EQ(find_extension_pos(u"x\\a.txt"), 3u);
  EXPECT_EQ(find_extension_pos(u".x"), 0u);
  // The dot at 1 lies before the last backslash, so it belongs to a folder's name.
  EXPECT_EQ(find_extension_pos(u"a.b\\c"), npos_in_path);
  EXPECT_EQ(find_extension_pos(u""), npos_in_path);
}

TEST(PathText, ReplaceAndAppend) {
  EXPECT_EQ(replace_extension(u"C:\\x\\a.txt", u".md"), u"C:\\x\\a.md");
  EXPECT_EQ(replace_extension(u"C:\\x\\a.txt", u""), u"C:\\x\\a");
  EXPECT_EQ(replace_extension(u"C:\\x\\a", u".md"), u"C:\\x\\a.md");
  EXPECT_EQ(replace_file_name(u"C:\\x\\a.txt", u"b"), u"C:\\x\\b");
  EXPECT_EQ(replace_file_name(u"a.txt", u"b"), u"b");
  EXPECT_EQ(append_path(u"C:\\dir", u"x"), u"C:\\dir\\x");
  EXPECT_EQ(append_path(u"C:\\", u"x"), u"C:\\x"); // a drive root gets no second backslash
  EXPECT_EQ(append_path(u"\\\\server\\share\\", u"x"), u"\\\\server\\share\\x");
  EXPECT_EQ(append_path(u"", u"x"), u"x");
  EXPECT_EQ(append_path(u"C:\\dir", u""), u"C:\\dir");

  WidePath path(u"C:\\");
  path.append(u"dir").append(u"a.txt").replace_extension(u".md");
  EXPECT_EQ(path.str(), u"C:\\dir\\a.md");
  path.replace_file_name(u"b");
  EXPECT_EQ(path.str(), u"C:\\dir\\b");
}

TEST(PathText, ValidFileNames) {
  // A device name is refused in upper or lower case and whatever follows its first dot, even with
  // a blank before that dot, as in Nul.tar.gz and CON .txt. It must be the whole part before the
  // dot, so CONSOLE and COM10 pass. Names may be up to 255 characters long.
  struct Case {
    std::u16string name;
    bool valid;
  } cases[] = {
      {u"", false},
      {u"notes.txt", true},
      {u" leading blank", true},
      {u".profile", true},
      {std::u16string(255, u'a'), true},
      {std::u16string(256, u'a'), false},
      {u"tab\there", false},
      {u"a:b", false},
      {u"a\\b", false},
      {u"a/b", false},
      {u"a|b", false},
      {u"a?b", false},
      {u"a*b", false},
      {u"a\"b", false},
      {u"a<b", false},
      {u"ends with dot.", false},
      {u"ends with space ", false},
      {u"..", false},
      {u"CON", false},
      {u"con.txt", false},
      {u"Nul.tar.gz", false},
      {u"PRN", false},
      {u"aux", false},
      {u"COM1", false},
      {u"lpt9.log", false},
      {u"CON .txt", false},
      {u"  ", false},
      {u"COM0", true},
      {u"COM10", true},
      {u"CONSOLE", true},
      {u"CONx.txt", true},
      {u"my con", true},
      {u"\u00E9l\u00E8ve", true},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(is_valid_file_name(c.name), c.valid) << "size " << c.name.size();
  }
}

} // namespace
