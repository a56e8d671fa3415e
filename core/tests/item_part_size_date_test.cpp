// The size and date parts.
#include "core/item_part_size_date.h"

#include "core/platform/locale_text.h"
#include "core/tests/item_part_fixture.h"

#include <gtest/gtest.h>

using namespace item_part_test;

namespace {

// The constants are 64 bits wide from the start. With plain int factors the product for gib * kib
// would overflow, since 2^40 does not fit in 32 bits.
constexpr std::uint64_t kib = 1024;
constexpr std::uint64_t gib = kib * kib * kib;
constexpr std::uint64_t tib = gib * kib;
// All bits set, which is 2^64 - 1 = 18446744073709551615.
constexpr std::uint64_t max_size = ~std::uint64_t{0};

struct SizeCase {
  std::uint64_t bytes;
  ItemPartSize::SizeFormat format;
  std::u16string text;
};

// Auto picks the unit from the size before rounding: one byte less than a megabyte is still
// counted in kilobytes and rounds up to "1024K", not "1M". The letter appears under Auto alone.
// Near the top, 2^64 / 2^10 gives 2^54 = 18014398509481984 and 2^64 / 2^40 gives 2^24 = 16777216.
const SizeCase size_cases[] = {
    {0, ItemPartSize::Bytes, u"0"},
    {0, ItemPartSize::KBytes, u"0"},
    {0, ItemPartSize::TBytes, u"0"},
    {0, ItemPartSize::Auto, u"0B"},
    {1, ItemPartSize::KBytes, u"1"},
    {1, ItemPartSize::GBytes, u"1"},
    {1023, ItemPartSize::Auto, u"1023B"},
    {1024, ItemPartSize::Auto, u"1K"},
    {1025, ItemPartSize::Auto, u"2K"},
    {1025, ItemPartSize::KBytes, u"2"},
    {kib * kib - 1, ItemPartSize::Auto, u"1024K"},
    {kib * kib, ItemPartSize::MBytes, u"1"},
    {gib - 1, ItemPartSize::Auto, u"1024M"},
    {gib, ItemPartSize::Auto, u"1G"},
    {tib, ItemPartSize::Auto, u"1T"},
    {5 * tib + 1, ItemPartSize::Auto, u"6T"},
    {5 * tib + 1, ItemPartSize::Bytes, u"5497558138881"},
    // Rounding up near 2^64 must not wrap around to a small number.
    {max_size, ItemPartSize::KBytes, u"18014398509481984"},
    {max_size, ItemPartSize::TBytes, u"16777216"},
    {max_size, ItemPartSize::Auto, u"16777216T"},
    {max_size, ItemPartSize::Bytes, u"18446744073709551615"},
    // A format outside the table writes the bytes without a letter.
    {2048, static_cast<ItemPartSize::SizeFormat>(9), u"2048"},
};

TEST(ItemPartSize, SizesInEachFormat) {
  ItemTree tree;
  for (const auto &row : size_cases) {
    SCOPED_TRACE(testing::Message() << row.bytes << " format " << row.format);
    // The static function is checked first, then the same row through a part and an item, so a
    // failure shows whether the arithmetic or the part's own handling is at fault.
    EXPECT_EQ(ItemPartSize::format_size(row.bytes, row.format, false), row.text);
    ItemPartSize part;
    part.set_size_format(row.format);
    EXPECT_EQ(render(part, tree.item(u"C:", u"f", row.bytes)), row.text);
  }
}

TEST(ItemPartSize, ThousandsSeparatorOfTheLocaleAndNothingForFolders) {
  const std::u16string sep = platform::locale_thousands_separator();
  ItemTree tree;
  ItemPartSize part;
  part.set_add_thousands_separator(true);
  EXPECT_EQ(render(part, tree.item(u"C:", u"f", 123456789)), u"123" + sep + u"456" + sep + u"789");
  part.set_size_format(ItemPartSize::Auto);
  // Grouping applies to the number before the unit letter is added, so the B follows the last
  // digit directly.
  EXPECT_EQ(render(part, tree.item(u"C:", u"f", 1023)), u"1" + sep + u"023B");
  // Walks the enumeration by number from its first to its last format. A format added after Auto
  // would need the upper bound moved.
  for (int format = ItemPartSize::Bytes; format <= ItemPartSize::Auto; ++format) {
    part.set_size_format(static_cast<ItemPartSize::SizeFormat>(format));
    // A folder gives an empty text in each format, not a zero, even though the separator flag is
    // still on.
    EXPECT_EQ(render(part, tree.folder(u"C:\\Docs")), u"");
  }
}

// Just size-format is required on reading. A missing separator flag means false, yet it is written
// out again as an explicit key.
TEST(ItemPartSize, JsonKeysAndErrors) {
  ItemPartSize part(parse_object(R"({"size-format":"auto"})"));
  EXPECT_EQ(part.size_format(), ItemPartSize::Auto);
  EXPECT_FALSE(part.add_thousands_separator());
  EXPECT_EQ(boost::json::serialize(part.to_json()),
            R"({"size-format":"auto","add-thousands-separator":false})");
  EXPECT_EQ(error_of([] { ItemPartSize(parse_object("{}")); }), "Missing key in JSON: size-format");
  // Names are matched with case, so "Bytes" is refused where "bytes" is accepted.
  EXPECT_EQ(error_of([] { ItemPartSize(parse_object(R"({"size-format":"Bytes"})")); }),
            "Unknown ItemPartSize::SizeFormat string");
  EXPECT_ANY_THROW(
      ItemPartSize(parse_object(R"({"size-format":"bytes","add-thousands-separator":1})")));
  // The setter takes a value outside the enumeration, and rendering treats such a value as bytes,
  // but writing it throws because there is no name for it.
  ItemPartSize bad;
  bad.set_size_format(static_cast<ItemPartSize::SizeFormat>(6));
  EXPECT_EQ(error_of([&] { bad.to_json(); }), "Unknown ItemPartSize::SizeFormat value");
}

// Noon UTC in mid-June of 2001, 2002 and 2003, and on 5 March 2024: far enough from midnight
// that any time zone keeps the date.
constexpr std::uint64_t june_2001 = 126370800000000000ULL;
// The June values are 315360000000000 units apart, which is 365 days of 864000000000 units; no 29
// February lies between them.
constexpr std::uint64_t june_2002 = 126686160000000000ULL;
constexpr std::uint64_t june_2003 = 127001520000000000ULL;
constexpr std::uint64_t march_2024 = 133541136000000000ULL;

// The three times lie in different years, so the year alone tells which one the part used. An
// unknown date type, 7 here, falls back to the modified time.
TEST(ItemPartDate, EachDateTypeTakesItsTime) {
  ItemTree tree;
  NVItemBase &file = tree.timed_file(june_2001, june_2002, june_2003);
  ItemPartDate part;
  part.set_date_format(ItemPartDate::Year4);
  const std::pair<ItemPartDate::DateType, std::u16string> rows[] = {
      {ItemPartDate::Modified, u"2001"},
      {ItemPartDate::Created, u"2002"},
      {ItemPartDate::Accessed, u"2003"},
      {static_cast<ItemPartDate::DateType>(7), u"2001"},
  };
  for (const auto &[type, year] : rows) {
    part.set_date_type(type);
    EXPECT_EQ(render(part, file), year) << type;
  }
}

TEST(ItemPartDate, ARunWritesForEachItemWhatAFreshRunWrites) {
  // Times within one second and just past it, and back, through a few date
  // parts and then more than a run keeps texts for, one context for all:
  // each text must be what the part alone writes for that item.
  constexpr std::uint64_t second = 10'000'000;
  // The offsets are three tenths of a second, the last unit before the next second, that second
  // itself, then back to its middle. A text kept for one second must serve the first three and the
  // fifth, but not the fourth. The last value changes the whole date.
  const std::uint64_t times[] = {
      march_2024,          march_2024 + 3 * second / 10, march_2024 + second - 1,
      march_2024 + second, march_2024 + second / 2,      june_2001 + 59 * second};
  // The first and last entries share a format, and both get the modified time below, so two
  // separate parts with equal settings run in one context.
  const ItemPartDate::DateFormat formats[] = {ItemPartDate::IsoDateTime, ItemPartDate::Hour24,
                                              ItemPartDate::LongDate, ItemPartDate::ShortDate,
                                              ItemPartDate::IsoDateTime};
  std::vector<ItemPartDate> parts(std::size(formats));
  for (std::size_t i = 0; i < parts.size(); ++i) {
    parts[i].set_date_format(formats[i]);
    // Alternates the date types. The created time is one second later than the modified time, so
    // parts of both kinds see different times for the same item.
    parts[i].set_date_type(i % 2 == 0 ? ItemPartDate::Modified : ItemPartDate::Created);
  }
  ItemTree tree;
  RecordingRunner runner;
  GenerateContext context(nullptr, &runner);
  // Runs with three parts first and then with all five, keeping the same context, so anything kept
  // from the first pass is still there in the second.
  for (const std::size_t used : {std::size_t(3), parts.size()}) {
    for (const std::uint64_t time : times) {
      NVItemBase &file = tree.timed_file(time, time + second, 0);
      for (std::size_t i = 0; i < used; ++i) {
        // Output accumulates across calls to generate(), so it is emptied to leave the text of a
        // single part for the comparison.
        context.output.clear();
        parts[i].generate(context, file, 0);
        EXPECT_EQ(context.output, render(parts[i], file)) << time << " " << i;
      }
    }
  }
}

TEST(ItemPartDate, ATimeOfZeroWritesNothing) {
  ItemTree tree;
  // Only the created time is zero. If the part fell back to one of its neighbours, a date from
  // 2001 or 2003 would appear.
  NVItemBase &file = tree.timed_file(june_2001, 0, june_2003);
  ItemPartDate part;
  part.set_date_type(ItemPartDate::Created);
  for (int format = ItemPartDate::ShortDate; format <= ItemPartDate::AmPm; ++format) {
    part.set_date_format(static_cast<ItemPartDate::DateFormat>(format));
    EXPECT_EQ(render(part, file), u"") << format;
  }
}

TEST(ItemPartDate, LeadingZerosOnlyChangeTheDigitFormats) {
  ItemTree tree;
  NVItemBase &file = tree.timed_file(march_2024, 0, 0);
  struct Row {
    ItemPartDate::DateFormat format;
    std::u16string with_zeros, without;
  };
  // The flag pads month and day of the month. The year and both weekday formats ignore it, so
  // their two columns are equal.
  const Row rows[] = {
      {ItemPartDate::MonthDigits, u"03", u"3"}, {ItemPartDate::DateDigits, u"05", u"5"},
      {ItemPartDate::Year4, u"2024", u"2024"},  {ItemPartDate::Day0To6, u"2", u"2"},
      {ItemPartDate::Day1To7, u"2", u"2"},
  };
  ItemPartDate part;
  for (const auto &row : rows) {
    part.set_date_format(row.format);
    part.set_add_leading_zeros(true);
    EXPECT_EQ(render(part, file), row.with_zeros) << row.format;
    part.set_add_leading_zeros(false);
    EXPECT_EQ(render(part, file), row.without) << row.format;
  }
}

TEST(ItemPartDate, SupportsLeadingZerosForTheFourDigitFormats) {
  // Starts one below the first format and ends one past the last, so values outside the
  // enumeration are shown to give false as well.
  for (int format = -1; format <= 21; ++format) {
    const auto f = static_cast<ItemPartDate::DateFormat>(format);
    // The formats are given as plain numbers, which pins their positions: reordering the
    // enumeration would fail this test.
    const bool expected = format == 10 || format == 11 || format == 16 || format == 17;
    EXPECT_EQ(ItemPartDate::supports_leading_zeros(f), expected) << format;
    ItemPartDate part;
    part.set_date_format(f);
    EXPECT_EQ(part.supports_leading_zeros(), expected) << format;
  }
}

// Both dateType and dateFormat are required, while a missing addLeadingZeros means false. The keys
// are in camel case, unlike the hyphenated ones of the size part, and the writer has to keep that
// spelling.
TEST(ItemPartDate, JsonKeysErrorsAndRoundTrip) {
  ItemPartDate part(parse_object(R"({"dateType":"accessed","dateFormat":"hour-12"})"));
  EXPECT_EQ(part.date_type(), ItemPartDate::Accessed);
  EXPECT_EQ(part.date_format(), ItemPartDate::Hour12);
  EXPECT_FALSE(part.add_leading_zeros());
  EXPECT_EQ(boost::json::serialize(part.to_json()),
            R"({"dateType":"accessed","dateFormat":"hour-12","addLeadingZeros":false})");

  EXPECT_EQ(error_of([] { ItemPartDate(parse_object(R"({"dateType":"modified"})")); }),
            "Missing key in JSON: dateFormat");
  EXPECT_EQ(error_of([] { ItemPartDate(parse_object(R"({"dateFormat":"sec"})")); }),
            "Missing key in JSON: dateType");
  // An unknown format name is an error here, whereas a property part reads the same name as the
  // short date.
  EXPECT_EQ(error_of([] {
              ItemPartDate(parse_object(R"({"dateType":"modified","dateFormat":"iso-date"})"));
            }),
            "Unknown ItemPartDate::DateFormat string");
  EXPECT_EQ(
      error_of([] { ItemPartDate(parse_object(R"({"dateType":"Modified","dateFormat":"sec"})")); }),
      "Unknown ItemPartDate::DateType string");

  // Rendering accepts an unknown date type and uses the modified time, but writing refuses it. A
  // part holding such a value can be shown and not stored.
  ItemPartDate bad_type;
  bad_type.set_date_type(static_cast<ItemPartDate::DateType>(3));
  EXPECT_EQ(error_of([&] { bad_type.to_json(); }), "Unknown ItemPartDate::DateType value");
  ItemPartDate bad_format;
  bad_format.set_date_format(static_cast<ItemPartDate::DateFormat>(21));
  EXPECT_EQ(error_of([&] { bad_format.to_json(); }), "Unknown ItemPartDate::DateFormat value");

  for (int format = ItemPartDate::ShortDate; format <= ItemPartDate::AmPm; ++format) {
    ItemPartDate each;
    each.set_date_format(static_cast<ItemPartDate::DateFormat>(format));
    each.set_add_leading_zeros(true);
    EXPECT_TRUE(ItemPartDate(each.to_json()).equals(each)) << format;
  }
}

// A long date looks the same with or without leading zeros, yet the flag alone makes two parts
// unequal. Equality compares settings, not the text they produce.
TEST(ItemPartDate, LeadingZerosFlagCountsInEqualityWhateverTheFormat) {
  ItemPartDate a, b;
  a.set_date_format(ItemPartDate::LongDate);
  b.set_date_format(ItemPartDate::LongDate);
  EXPECT_TRUE(a.equals(b));
  b.set_add_leading_zeros(true);
  EXPECT_FALSE(a.equals(b));
  // Comparing with a part of another class gives false and raises no error.
  EXPECT_FALSE(a.equals(ItemPartSize()));
}

} // namespace
