/*
 * Checks what the parts of a pattern write into a new name, and the wildcard matcher. Typed text
 * goes through set_typed_text and expand_text_part with an entry made by hand, whose date, size,
 * rows or folder the tags read. Number and wild parts are transformed directly from the text they
 * matched. Many cases sit at a limit: text that would outgrow its bound is cut, and numbers that
 * would overflow stop at the largest value.
 */
#include "multirename/part_transforms.h"

#include "core/platform/locale_text.h"
#include "model_fixture.h"
#include "multirename/name_matching.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly_test;
using Kind = PatternPart::Kind;

namespace {

// A file time whose local time is the given calendar time, found through the
// platform's own conversion so that the test holds in any time zone.
std::uint64_t file_time_of_local(int year, int month, int day, int hour, int minute) {
  // Days from 1601-01-01 to the date (proleptic Gregorian), then the hours.
  const auto days_from_civil = [](long long y, unsigned m, unsigned d) {
    // The year is counted from March, so that the leap day comes last; January and February belong
    // to the year before. For 2024-03-05: era 5, year 24 of the era, day 4 of the year, day 8770
    // of the era, thus 5 * 146097 + 8770 - 719468 = 19787.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // The -3 becomes unsigned and wraps, which still gives the right month index: March is 0.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468; // days since 1970-01-01
  };
  const long long unix_days = days_from_civil(year, unsigned(month), unsigned(day));
  // 11644473600 is the number of seconds from 1601 to 1970, which moves the count to the FILETIME
  // epoch.
  const long long seconds = (unix_days * 86400 + hour * 3600 + minute * 60) + 11644473600LL;
  // Move by whole hours until the local time is the wanted one.
  for (long long shift = -14; shift <= 14; ++shift) {
    // A FILETIME counts units of 100 ns, ten million to the second. The wanted time is first read
    // as UTC and then shifted: two hours east of UTC, 09:07 local is found at shift -2.
    const std::uint64_t time = std::uint64_t(seconds + shift * 3600) * 10000000ULL;
    SystemTime local;
    if (::platform::file_time_to_local_system_time(time, local) && local.year == year &&
        local.month == month && local.day == day && local.hour == hour && local.minute == minute)
      return time;
  }
  // ADD_FAILURE records the failure but does not leave the function, so a value must still be
  // returned.
  ADD_FAILURE() << "no file time for that local time";
  return 0;
}

// `date` and `created` get the same time, so <D> and <C> agree. The folder stays null; a test of
// <F> must set it.
Filename entry_with(std::uint64_t date = 0, std::uint64_t size = 0) {
  Filename entry;
  entry.name = u"n";
  entry.date = date;
  entry.created = date;
  entry.size = size;
  return entry;
}

// `result` holds the matched parts that <N:...> reads; tests without that tag leave it null. The
// text is expanded even when it is invalid.
std::u16string typed(const std::u16string &text, const Filename &entry,
                     const MatchResult *result = nullptr) {
  PatternPart part;
  set_typed_text(part, text);
  return expand_text_part(part, entry, result);
}

struct TagCase {
  const char *title;
  std::u16string text;
  std::u16string expected;
};

class DateTags : public testing::TestWithParam<TagCase> {};

TEST_P(DateTags, Of) {
  // Tuesday, 5 March 2024, 09:07 local time.
  const Filename entry = entry_with(file_time_of_local(2024, 3, 5, 9, 7));
  EXPECT_EQ(typed(GetParam().text, entry), GetParam().expected);
  EXPECT_TRUE(is_valid_part_text(GetParam().text));
}

// Longer keywords win over shorter ones: "min" is the minute, not the month "m" followed by "in",
// and "timehms" is not "time" plus "hms". "d/m/yy" gives 5, 3 and 24 with the slashes dropped,
// thus "5324". Text that is no keyword, such as "YYYY", is copied.
INSTANTIATE_TEST_SUITE_P(
    Formats, DateTags,
    testing::Values(TagCase{"default", u"<D>", u"20240305"},
                    TagCase{"lower_case_letter", u"<d>", u"20240305"},
                    TagCase{"keywords", u"<D:yyyy-mm-dd hour.min>", u"2024-03-05 09.07"},
                    TagCase{"short_and_slash_dropped", u"<D:d/m/yy>", u"5324"},
                    TagCase{"names", u"<D:day, month ddd mmm>", u"Tuesday, March Tue Mar"},
                    TagCase{"times", u"<D:timehms time sec y>", u"090700 0907 00 2024"},
                    TagCase{"keywords_are_case_sensitive", u"<D:YYYY>", u"YYYY"},
                    TagCase{"created", u"x<C:yyyy>y", u"x2024y"},
                    TagCase{"only_dropped_units", u"<D:%/>", u""}),
    [](const auto &info) { return std::string(info.param.title); });

TEST(Tags, DateOfAZeroTimeWritesNothing) {
  EXPECT_EQ(typed(u"a<D>b", entry_with(0)), u"ab");
}

// The listing's last_write_time must arrive in Filename::date. West of Greenwich this local time
// is already 1 January in UTC, so formatting without the conversion to local time would write
// "20240101" there.
TEST(Tags, ListingKeepsTheLastWriteTimeForTheDateTag) {
  RenameModel model;
  FakeFolderReader reader;
  reader.add(u"C:\\", {file(u"x", 0, file_time_of_local(2023, 12, 31, 23, 59))});
  build_rename_model(model, {u"C:\\x"}, reader);
  EXPECT_EQ(typed(u"<D>", *model.selected[0]), u"20231231");
}

class SizeTags
    : public testing::TestWithParam<std::tuple<std::uint64_t, const char16_t *, const char16_t *>> {
};

TEST_P(SizeTags, Of) {
  const auto [size, text, expected] = GetParam();
  EXPECT_EQ(typed(text, entry_with(0, size)), expected);
}

// Sizes are rounded up to the unit: 1536 bytes are 1.5 K and give 2, and one byte over 3 M gives
// 4. "A" picks the unit and adds its letter, staying with bytes up to 1023. A number before the
// letter is the least count of digits, so "6A" writes "000002K".
INSTANTIATE_TEST_SUITE_P(Units, SizeTags,
                         testing::Values(std::make_tuple(600, u"<S>", u"600"),
                                         std::make_tuple(600, u"<S:A>", u"600B"),
                                         std::make_tuple(1536, u"<S:K>", u"2"),
                                         std::make_tuple(1536, u"<S:b>", u"2"),
                                         std::make_tuple(1536, u"<S:A>", u"2K"),
                                         std::make_tuple(1536, u"<S:6A>", u"000002K"),
                                         std::make_tuple(1023, u"<S:A>", u"1023B"),
                                         std::make_tuple(3 * 1048576 + 1, u"<S:M>", u"4"),
                                         std::make_tuple(5ULL << 30, u"<S:a>", u"5G"),
                                         std::make_tuple(7, u"<S:3>", u"007")));

TEST(Tags, InvalidTags) {
  // Each text breaks one rule, such as a missing ">", an empty format, or a part number above 260.
  // "F" must come last in a counter, so "<1F2>" is refused while "<1,5:3F>" passes.
  for (const char16_t *text :
       {u"<D:>", u"<D:yyyy", u"<DX>", u"<S:X>", u"<S:4", u"<F:x>", u"<1,>", u"<1:>", u"<x>", u"<>",
        u"<", u"<N:261>", u"<N:>", u"<N2>", u"<1F2>"})
    EXPECT_FALSE(is_valid_part_text(text))
        << std::string(text, text + std::char_traits<char16_t>::length(text));
  // A slash is allowed inside a date format, where it is dropped, but not in plain text.
  for (const char16_t *text :
       {u"", u"plain", u"a<D:b/c>d", u"<N:0>", u"<N:260>", u"<1,5:3F>", u"<f>", u"<s:>"})
    EXPECT_TRUE(is_valid_part_text(text))
        << std::string(text, text + std::char_traits<char16_t>::length(text));
  for (const char16_t *text : {u"a/b", u"a|b", u"a>b", u"a:b", u"a\"b"})
    EXPECT_FALSE(is_valid_part_text(text));
}

// No name can hold a control character: typed outside a tag or inside one (a
// date format is copied into the name), the text is refused.
TEST(Tags, ControlCharactersAreInvalidAnywhere) {
  using namespace std::string_literals;
  // The s suffix keeps the length of u"a\0b"; as a plain pointer it would end at the zero and be
  // tested as "a".
  const std::u16string refused[] = {u"a\tb"s,  u"line\n"s,       u"\r"s,      u"a\0b"s,
                                    u"x\x1f"s, u"<D:yyyy\tmm>"s, u"\x01<D>"s, u"<N:1>\x0b"s};
  for (const auto &text : refused) {
    EXPECT_FALSE(is_valid_part_text(text)) << text.size();
    PatternPart part;
    set_typed_text(part, text);
    EXPECT_TRUE(part.typed_invalid) << text.size();
  }
  // Spaces at the edges of a part are accepted, since the part may end up in the middle of the
  // name; Filename::Status::bad_edges judges the whole name.
  for (const char16_t *text : {u" a ", u"a\x7f", u"<D:yyyy mm>", u"\u00a0"})
    EXPECT_TRUE(is_valid_part_text(text));
}

// A bad tag ends at its ">", or before the next "<", so in "a<x<1>b" the counter still works. With
// neither, the rest of the text is skipped.
TEST(Tags, InvalidTagAddsNothingAndSkipsToItsEnd) {
  EXPECT_EQ(typed(u"a<x>b", entry_with()), u"ab");
  EXPECT_EQ(typed(u"a<x<1>b", entry_with()), u"a1b");
  EXPECT_EQ(typed(u"a<S:X", entry_with()), u"a");
}

// A counter writes start + row * step, with step 1 by default, so "<10,5:3>" gives 010, 015, 020.
// "F" counts by row_in_folder, which starts again at row 2 here. Values stop at the largest 64-bit
// number instead of wrapping to 0, and the width stops at 255.
TEST(Tags, Counters) {
  struct Row {
    std::u16string text;
    std::vector<std::u16string> expected; // rows 0, 1, 2
  };
  const std::vector<Row> rows = {
      {u"<1>", {u"1", u"2", u"3"}},
      {u"<10,5:3>", {u"010", u"015", u"020"}},
      {u"<1F>", {u"1", u"2", u"1"}},
      {u"<0,0>", {u"0", u"0", u"0"}},
      {u"<99999999999999999999999,1>",
       {u"18446744073709551615", u"18446744073709551615", u"18446744073709551615"}},
      {u"<18446744073709551614>",
       {u"18446744073709551614", u"18446744073709551615", u"18446744073709551615"}},
  };
  RenameFolder one, other;
  for (const auto &row : rows) {
    for (std::uint32_t r = 0; r < 3; ++r) {
      Filename entry = entry_with();
      entry.row = r;
      entry.row_in_folder = r == 2 ? 0 : r; // row 2 is the first of another folder
      EXPECT_EQ(typed(row.text, entry), row.expected[r]);
    }
  }
  EXPECT_EQ(typed(u"<1:999>", entry_with()).size(), 255u);
}

// The tag writes the last folder name without its backslash; a drive root has none and adds
// nothing.
TEST(Tags, Folder) {
  RenameFolder photos;
  photos.path = u"C:\\Photos\\2024\\";
  RenameFolder root;
  root.path = u"C:\\";
  Filename entry = entry_with();
  entry.folder = &photos;
  EXPECT_EQ(typed(u"<F>-", entry), u"2024-");
  entry.folder = &root;
  EXPECT_EQ(typed(u"<F>-", entry), u"-");
}

// Parts are numbered from 1, so "IMG_" is 1 and "0012" is 2. Numbers 0 and 3 name no text and
// write nothing, though both are valid.
TEST(Tags, PartTextCountsNonEmptyParts) {
  const PatternVariant variant = parse(u"IMG_#");
  MatchResult result;
  ASSERT_TRUE(match_name_parts(u"IMG_0012", variant.parts, 0, result));
  const Filename entry = entry_with();
  EXPECT_EQ(typed(u"<N:2>", entry, &result), u"0012");
  EXPECT_EQ(typed(u"<N:1>", entry, &result), u"IMG_");
  EXPECT_EQ(typed(u"<N:3>", entry, &result), u"");
  EXPECT_EQ(typed(u"<N:0>", entry, &result), u"");
}

// In the second case 258 letters leave room for only two of the counter's four digits.
TEST(Tags, OutputStopsAt260) {
  const std::u16string long_text(300, u'x');
  EXPECT_EQ(typed(long_text, entry_with()).size(), 260u);
  EXPECT_EQ(typed(std::u16string(258, u'x') + u"<1000>", entry_with()).size(), 260u);
}

// With `renumber`, the number is value - minimum + start, and a start of -1 stands for the minimum
// itself: 13 - 12 + 12 stays 13. `length` counts only for MakeDigits; NoChange pads to the width
// of `digits`, and only if these began with a zero.
struct NumberCase {
  const char *title;
  std::u16string digits;
  bool renumber;
  std::int64_t start, minimum;
  LeadingZeros zeros;
  std::int32_t length;
  std::u16string expected;
};

class NumberPart : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberPart, Of) {
  PatternPart part;
  part.kind = Kind::Number;
  part.renumber = GetParam().renumber;
  part.start = GetParam().start;
  part.minimum = GetParam().minimum;
  part.leading_zeros = GetParam().zeros;
  part.length = GetParam().length;
  EXPECT_EQ(transform_number_part(part, GetParam().digits), GetParam().expected);
}

constexpr auto NoChange = LeadingZeros::NoChange;
constexpr auto MakeDigits = LeadingZeros::MakeDigits;
constexpr auto Remove = LeadingZeros::Remove;

// "renumber_below_zero" computes 3 - 12 + 0 = -9 and writes 0. MakeDigits drops or adds zeros but
// no other digit, so "000123" at length 2 stays "123", and at least one digit remains. In the last
// three cases plain 64-bit arithmetic would overflow; the result stays at INT64_MAX.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberPart,
    testing::Values(
        NumberCase{"renumber_keeps_width", u"0012", true, 1, 12, NoChange, 4, u"0001"},
        NumberCase{"renumber_make_digits", u"0012", true, 1, 12, MakeDigits, 2, u"01"},
        NumberCase{"renumber_remove", u"0012", true, 1, 12, Remove, 4, u"1"},
        NumberCase{"renumber_from_minimum", u"0013", true, -1, 12, NoChange, 4, u"0013"},
        NumberCase{"renumber_below_zero", u"3", true, 0, 12, NoChange, 4, u"0"},
        NumberCase{"no_padding_without_zero", u"12", true, 1, 12, NoChange, 4, u"1"},
        NumberCase{"make_digits_keeps_significant", u"000123", false, -1, 0, MakeDigits, 2, u"123"},
        NumberCase{"make_digits_shortens", u"000123", false, -1, 0, MakeDigits, 4, u"0123"},
        NumberCase{"make_digits_at_least_one", u"000", false, -1, 0, MakeDigits, 0, u"0"},
        NumberCase{"remove_all_zeros", u"0000", false, -1, 0, Remove, 4, u"0"},
        NumberCase{"unchanged", u"007", false, -1, 0, NoChange, 4, u"007"},
        NumberCase{"beyond_64_bits", u"99999999999999999999", true, 1, 0, NoChange, 4,
                   u"9223372036854775807"},
        NumberCase{"start_near_the_top", u"5", true, INT64_MAX, 0, NoChange, 4,
                   u"9223372036854775807"},
        NumberCase{"minimum_at_the_bottom", u"5", true, 0, INT64_MIN, NoChange, 4,
                   u"9223372036854775807"}),
    [](const auto &info) { return std::string(info.param.title); });

// `clear` empties the part whatever the digits. The bound keeps a length of a billion from
// building a string that long.
TEST(NumberPart, ClearAndDigitBound) {
  PatternPart part;
  part.kind = Kind::Number;
  part.clear = true;
  EXPECT_EQ(transform_number_part(part, u"12"), u"");
  part.clear = false;
  part.leading_zeros = LeadingZeros::MakeDigits;
  part.length = 1'000'000'000;
  EXPECT_EQ(transform_number_part(part, u"1").size(), std::size_t(max_number_digits));
}

// The part is reused, so options set for one check stay on until they are reset; truncation must
// be off before the replacement is tested.
TEST(WildPart, Transforms) {
  PatternPart part;
  part.kind = Kind::Wild;
  part.truncate = true;
  part.length = 3;
  EXPECT_EQ(transform_wild_part(part, u"holiday"), u"hol");
  part.length = 0;
  EXPECT_EQ(transform_wild_part(part, u"holiday"), u"");
  part.truncate = false;
  part.find = u"a";
  part.replace = u"AA";
  EXPECT_EQ(transform_wild_part(part, u"banana"), u"bAAnAAnAA");
  // An empty `find` turns replacing off, although `replace` still holds "AA".
  part.find.clear();
  part.case_type = CaseType::UpperCase;
  EXPECT_EQ(transform_wild_part(part, u"\u00e9t\u00e9"), u"\u00c9T\u00c9");
  // Four replacements of 100 letters would make 400; the output is cut at 260.
  part.find = u"x";
  part.replace = std::u16string(100, u'y');
  part.case_type = CaseType::Unchanged;
  EXPECT_EQ(transform_wild_part(part, u"xxxx").size(), 260u);
}

// "#" needs at least one digit and takes the whole run of them. "/" in a pattern matches no
// character, so "a/b" fits "ab", and a backslash makes the next sign literal. Case counts: "abc"
// does not fit "ABC".
TEST(Wildcard, Matching) {
  struct Row {
    const char16_t *pattern, *text;
    bool matches;
  };
  const Row rows[] = {
      {u"IMG_#.JPG", u"IMG_0012.JPG", true},
      {u"IMG_#.JPG", u"IMG_.JPG", false},
      {u"*", u"", true},
      {u"", u"", true},
      {u"", u"a", false},
      {u"a?c", u"abc", true},
      {u"a/b", u"ab", true},
      {u"a*/", u"a", true},
      {u"\\#1", u"#1", true},
      {u"\\#1", u"21", false},
      {u"#a", u"12a", true},
      {u"#2", u"12", false}, // "#" gives nothing back
      {u"*-*", u"a-b", true},
      {u"*x*y", u"axbxc", false},
      {u"abc", u"ABC", false},
      {u"a*", u"a", true},
  };
  for (const Row &row : rows)
    EXPECT_EQ(wildcard_match(row.pattern, row.text), row.matches)
        << std::string(row.pattern, row.pattern + std::char_traits<char16_t>::length(row.pattern));
  // As no "b" exists, each way of placing the 51 stars fails; trying them all would not end in
  // practical time.
  std::u16string pattern;
  for (int i = 0; i < 50; ++i)
    pattern += u"*a";
  pattern += u"*b";
  EXPECT_FALSE(wildcard_match(pattern, std::u16string(250, u'a')));
}

} // namespace
