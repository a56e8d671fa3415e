// The property part: shell display texts and the custom formats of raw values.
#include "core/item_part_property.h"

#include "core/items_set.h"
#include "core/platform/locale_text.h"
#include "core/shell_property.h"
#include "core/tests/item_part_fixture.h"
#include "core/tests/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <limits>

using namespace item_part_test;

namespace {

// A raw value whose conversions the test chooses.
struct FakeValue final : PropertyValueData {
  // Both FakeValue::var_type() and FakeBackend::var_type() report this number, so the value and
  // its backend agree without a second setting.
  std::uint16_t type = 0;
  // An empty optional stands for a conversion the raw value cannot do. A test fills the one its
  // value type asks for, and resets it to check that nothing is written in that case.
  std::optional<double> number;
  std::optional<std::int64_t> integer;
  std::optional<bool> flag;
  std::optional<std::u16string> text;
  std::optional<std::uint64_t> local_time;

  std::uint16_t var_type() const override { return type; }
  std::optional<double> to_double() const override { return number; }
  std::optional<std::int64_t> to_int64() const override { return integer; }
  std::optional<bool> to_boolean() const override { return flag; }
  std::optional<std::u16string> to_string() const override { return text; }
  std::optional<std::uint64_t> to_local_file_time() const override { return local_time; }
};

// Serves one raw value and one display text under the name "Test.Value", and counts reads.
class FakeBackend final : public ShellPropertyBackend {
public:
  std::vector<std::u16string> list_names(const std::u16string &) override { return {name}; }
  // A name other than "Test.Value" gets no entry in texts at all, rather than an empty one. That
  // is how the tests play a property the item does not have.
  void load(const std::u16string &, const std::vector<std::u16string> &names,
            std::map<std::u16string, std::u16string> &texts) override {
    for (const auto &each : names)
      if (each == name) texts[each] = display_text;
  }
  std::u16string display_name(const std::u16string &) override { return u"Value"; }
  std::uint16_t var_type(const std::u16string &) override { return value.type; }
  bool read_value(const std::u16string &, const std::u16string &canonical_name,
                  PropertyValue &out) override {
    // Counted before the name is checked, so a failed read counts as well. The test that expects
    // three reads relies on this order.
    ++reads;
    if (canonical_name != name) return false;
    // Hands out a copy of the current settings. A test may therefore change value between two
    // renders without touching a value handed out earlier, and the next read sees the change.
    out = PropertyValue(std::make_unique<FakeValue>(value));
    return true;
  }

  const std::u16string name = u"Test.Value";
  // Differs from whatever raw values the tests set, unless a test makes them equal on purpose, so
  // the rendered text tells which of the two sources was used.
  std::u16string display_text = u"shown text";
  FakeValue value;
  int reads = 0;
};

// Installs a backend for the scope, restoring the process's own at its end.
struct BackendScope {
  // Keeps the address alone, so the backend has to outlive the scope. Scopes do not nest: the end
  // of an inner one installs null, not the backend of the outer one.
  explicit BackendScope(ShellPropertyBackend &backend) { set_shell_property_backend(&backend); }
  ~BackendScope() { set_shell_property_backend(nullptr); }
};

// Gives each test its own fake backend, already installed. A test sets fields of backend, builds a
// part with custom() and compares text_of() with the expected text.
class PropertyPartTest : public ::testing::Test {
protected:
  std::u16string text_of(const ItemPartProperty &part) {
    return render(part, tree.item(u"C:\\Docs", u"a.txt"));
  }
  // Switches on the custom format and picks the value type. Both are needed to reach the raw
  // value: with the format off, or with the type Default, the part writes the display text.
  ItemPartProperty custom(ItemPartProperty::ValueType type) {
    ItemPartProperty part(backend.name);
    part.set_custom_format(true);
    part.set_value_type(type);
    return part;
  }

  FakeBackend backend;
  // Declared after backend, so it is destroyed first: the backend is uninstalled while it still
  // exists. Swapping the two members would pass a backend that is not yet constructed and leave a
  // dangling pointer at the end.
  BackendScope scope{backend};
  ItemTree tree;
  // Taken from the running system, so the expected texts with separators hold under whatever
  // locale the tests run in.
  const std::u16string sep = platform::locale_thousands_separator();
};

TEST_F(PropertyPartTest, DisplayTextWhenCustomFormatIsOffOrDefault) {
  ItemPartProperty part(backend.name);
  // A case type belongs to the custom format of strings. If it leaked into the display text, the
  // result would be "SHOWN TEXT".
  part.set_case_type(CaseType::UpperCase);
  EXPECT_EQ(text_of(part), u"shown text");
  EXPECT_EQ(text_of(custom(ItemPartProperty::Default)), u"shown text");
  ItemPartProperty unknown(u"Test.Missing");
  EXPECT_EQ(text_of(unknown), u"");
  // None of the three parts above may ask for the raw value; the display text alone is enough for
  // them, and a missing one gives an empty text.
  EXPECT_EQ(backend.reads, 0);
}

// A name property is the item's name: holding a surrogate without its other
// half, it is left out as the name part leaves it out.
TEST_F(PropertyPartTest, ATextNoWrittenTextLeadsBackToIsLeftOut) {
  backend.display_text = u"a" + std::u16string(1, char16_t(0xDCFF));
  // The same text goes into both sources, so the loop checks the display text path and the raw
  // string path against one expectation.
  backend.value.text = backend.display_text;
  for (const ItemPartProperty &part :
       {ItemPartProperty(backend.name), custom(ItemPartProperty::String)}) {
    // A new runner for each part, so a name recorded for the first part cannot satisfy the check
    // for the second.
    RecordingRunner runner;
    GenerateContext context(nullptr, &runner);
    NVItemBase &item = tree.item(u"C:\\Docs", u"a.txt");
    // Calls generate() directly instead of text_of(), because the test has to look at the runner
    // afterwards as well as at the output.
    part.generate(context, item, 0);
    EXPECT_EQ(context.output, u"");
    // The item is reported by its full path and exactly once. Empty output alone would look the
    // same as a property without a value.
    EXPECT_EQ(runner.unwritten_names, std::vector<std::u16string>{item.full_path()});
  }
}

TEST_F(PropertyPartTest, NumericValues) {
  struct Row {
    double value;
    bool thousands;
    std::u16string text;
  };
  // 2^63 is one more than the largest signed 64-bit integer, and a double holds it exactly.
  // Converting it to that integer type would be undefined behaviour in C++.
  const double two_to_63 = 9223372036854775808.0;
  // Whole numbers are written without a decimal point, and fractions without trailing zeros;
  // 0.0000001 is too small for the decimals kept and becomes "0". Separators go into whole numbers
  // within the 64-bit range: 1234567 is grouped, while 1234.5 and 1e20 stay as they are even with
  // the flag on.
  const Row rows[] = {
      {2.5, false, u"2.5"},
      {0.125, false, u"0.125"},
      {3.0, false, u"3"},
      {-7.0, false, u"-7"},
      {-9.5, false, u"-9.5"},
      {0.0000001, false, u"0"},
      {1234.5, true, u"1234.5"},
      {1234567.0, true, u"1" + sep + u"234" + sep + u"567"},
      {-1234.0, true, u"-1" + sep + u"234"},
      // Outside the 64-bit range the value is never converted to an integer.
      {two_to_63, false, u"9223372036854775808"},
      {1e20, true, u"100000000000000000000"},
      {-two_to_63, false, u"-9223372036854775808"},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.value);
    backend.value.number = row.value;
    auto part = custom(ItemPartProperty::Numeric);
    part.set_add_thousands_separator(row.thousands);
    EXPECT_EQ(text_of(part), row.text);
  }
  // Without a number the part writes nothing, which differs from writing "0" for a number that is
  // zero.
  backend.value.number.reset();
  EXPECT_EQ(text_of(custom(ItemPartProperty::Numeric)), u"");
}

TEST_F(PropertyPartTest, NumbersAreTheSameWhateverTheValueIsRead) {
  // Infinity has no integer form and no digits, so it must take the path that formats the double
  // itself.
  backend.value.number = std::numeric_limits<double>::infinity();
  EXPECT_EQ(text_of(custom(ItemPartProperty::Numeric)), u"inf");
  backend.value.number = 1e300;
  // 1e300 is written out in full, without an exponent, which takes 301 digits. The length is
  // compared rather than the digits because the nearest double is not exactly a one followed by
  // 300 zeros.
  EXPECT_EQ(text_of(custom(ItemPartProperty::Numeric)).size(), 301u);
}

// FILETIME values that already hold local time.
constexpr std::uint64_t march_2024_noon = 133541136000000000ULL;
// FILETIME counts steps of 100 nanoseconds, so ten million of them make a second.
constexpr std::uint64_t units_per_second = 10'000'000ULL;

// The values are taken as local time already. A time zone shift applied on top would move the noon
// in these rows and fail them on machines away from UTC.
TEST_F(PropertyPartTest, DateTimeValuesAreLocalCalendarTimes) {
  struct Row {
    std::uint64_t time;
    ItemPartDate::DateFormat format;
    bool zeros;
    std::u16string text;
  };
  // 3723 seconds are 1 hour, 2 minutes and 3 seconds, so noon becomes 13-02-03; the file name form
  // avoids the colon, which Windows forbids in names. Zero is a real time here, the start of the
  // FILETIME calendar, whereas the date part writes nothing for a zero file time. Both weekday
  // formats number from Monday as 1 in these rows: 5 March 2024 was a Tuesday and gives 2, 1
  // January 1601 was a Monday and gives 1.
  const Row rows[] = {
      {march_2024_noon, ItemPartDate::IsoDateTime, false, u"2024-03-05 12:00:00"},
      {march_2024_noon + 3723 * units_per_second, ItemPartDate::IsoDateTimeFilename, false,
       u"2024-03-05_13-02-03"},
      {0, ItemPartDate::IsoDateTime, false, u"1601-01-01 00:00:00"},
      // 2000-02-29 23:59:59, a leap day of a century year.
      {125963423990000000ULL, ItemPartDate::IsoDateTime, false, u"2000-02-29 23:59:59"},
      {march_2024_noon, ItemPartDate::MonthDigits, true, u"03"},
      {march_2024_noon, ItemPartDate::MonthDigits, false, u"3"},
      {march_2024_noon, ItemPartDate::Day0To6, false, u"2"},
      {0, ItemPartDate::Day1To7, false, u"1"},
      // Beyond what the system converts: nothing.
      {0x8000000000000000ULL, ItemPartDate::IsoDateTime, false, u""},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.time);
    backend.value.local_time = row.time;
    auto part = custom(ItemPartProperty::DateTime);
    part.set_date_format(row.format);
    // Set for each row, though among these formats it matters for the month digits alone: "03"
    // with it, "3" without.
    part.set_add_leading_zeros(row.zeros);
    EXPECT_EQ(text_of(part), row.text);
  }
}

// Covers strings and booleans; sizes and durations have their own tests below.
TEST_F(PropertyPartTest, StringBooleanSizeAndDurationValues) {
  backend.value.text = u"hello wide world";
  auto string = custom(ItemPartProperty::String);
  // Here the case type does apply, because the value is a raw string under a custom format. Title
  // case raises the first letter of each word.
  string.set_case_type(CaseType::TitleCase);
  EXPECT_EQ(text_of(string), u"Hello Wide World");
  // A failed string conversion leaves the output empty. The part does not fall back to the display
  // text, which is still "shown text" at this point.
  backend.value.text.reset();
  EXPECT_EQ(text_of(string), u"");

  struct BoolRow {
    bool value;
    ItemPartProperty::BooleanFormat format;
    std::u16string text;
  };
  // The last row uses a format number outside the enumeration. It writes nothing, even for true,
  // instead of picking one of the known word pairs.
  const BoolRow bool_rows[] = {
      {true, ItemPartProperty::YesNo, u"Yes"},
      {false, ItemPartProperty::YesNo, u"No"},
      {true, ItemPartProperty::TrueFalse, u"True"},
      {false, ItemPartProperty::TrueFalse, u"False"},
      {true, ItemPartProperty::OneZero, u"1"},
      {false, ItemPartProperty::OneZero, u"0"},
      {true, static_cast<ItemPartProperty::BooleanFormat>(3), u""},
  };
  for (const auto &row : bool_rows) {
    backend.value.flag = row.value;
    auto part = custom(ItemPartProperty::Boolean);
    part.set_boolean_format(row.format);
    EXPECT_EQ(text_of(part), row.text) << row.format;
  }
}

TEST_F(PropertyPartTest, SizeValuesRoundUpWithoutOverflow) {
  // The largest value is 2^63 - 1. Adding 1023 to it before dividing by 1024 would overflow, so
  // rounding up has to work another way.
  constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
  struct Row {
    std::int64_t value;
    ItemPartSize::SizeFormat format;
    bool thousands;
    std::u16string text;
  };
  // Sizes round up to whole units: 1025 bytes are 2K. For the largest value, 2^63 / 2^10 gives
  // 2^53 = 9007199254740992 and 2^63 / 2^40 gives 2^23 = 8388608. A negative value rounds towards
  // zero, so -1 is 0 in KBytes, and Auto leaves -5 in bytes. A format outside the table writes
  // plain bytes with no letter.
  const Row rows[] = {
      {1023, ItemPartSize::Auto, false, u"1023B"},
      {1024, ItemPartSize::Auto, false, u"1K"},
      {1025, ItemPartSize::Auto, false, u"2K"},
      {1, ItemPartSize::KBytes, false, u"1"},
      {0, ItemPartSize::KBytes, false, u"0"},
      {1234567, ItemPartSize::Bytes, true, u"1" + sep + u"234" + sep + u"567"},
      {max, ItemPartSize::KBytes, false, u"9007199254740992"},
      {max, ItemPartSize::Auto, false, u"8388608T"},
      {-1, ItemPartSize::KBytes, false, u"0"},
      {-5, ItemPartSize::Auto, false, u"-5B"},
      {2048, static_cast<ItemPartSize::SizeFormat>(8), false, u"2048"},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.value);
    backend.value.integer = row.value;
    auto part = custom(ItemPartProperty::SizeValue);
    part.set_size_format(row.format);
    part.set_add_thousands_separator(row.thousands);
    EXPECT_EQ(text_of(part), row.text);
  }
}

TEST_F(PropertyPartTest, DurationValues) {
  constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
  struct Row {
    std::int64_t units;
    bool round;
    bool thousands;
    std::u16string text;
  };
  // Units are 100 nanoseconds, so 12345678 is 1.2345678 seconds, and trailing zeros are dropped.
  // Rounding moves a half upwards: 14999999 gives 1 and 15000000 gives 2, but -15000000 gives -1
  // and not -2. The largest value is 922337203685.4775807 seconds; adding half a second to it
  // first would overflow.
  const Row rows[] = {
      {12345678, false, false, u"1.2345678"},
      {10000000, false, false, u"1"},
      {5000000, false, true, u"0.5"},
      {14999999, true, false, u"1"},
      {15000000, true, false, u"2"},
      {12345670000000, true, true, u"1" + sep + u"234" + sep + u"567"},
      // Rounding near the top of the range must not overflow.
      {max, true, false, u"922337203685"},
      {-15000000, true, false, u"-1"},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.units);
    backend.value.integer = row.units;
    auto part = custom(ItemPartProperty::Duration);
    part.set_round_to_seconds(row.round);
    part.set_add_thousands_separator(row.thousands);
    EXPECT_EQ(text_of(part), row.text);
  }
}

// The raw value is fetched again for each render, and neither a failure nor a success is
// remembered in the part.
TEST_F(PropertyPartTest, AValueThatCannotBeReadWritesNothingAndIsReadEachTime) {
  auto part = custom(ItemPartProperty::Numeric);
  part.set_property_name(u"Test.Missing");
  EXPECT_EQ(text_of(part), u"");
  backend.value.number = 1;
  // The same part object is pointed at a name that exists, so a failure kept from the render above
  // would show up as an empty text here.
  part.set_property_name(backend.name);
  EXPECT_EQ(text_of(part), u"1");
  EXPECT_EQ(text_of(part), u"1");
  // One read for the missing name and one for each of the two renders after it. A part that cached
  // its value would stop at two.
  EXPECT_EQ(backend.reads, 3);
}

// The lists of keys are compared in order, so this also fixes the order in which the keys are
// written.
TEST(ItemPartPropertyJson, CustomSettingsAreWrittenOnlyForTheirValueType) {
  struct Row {
    ItemPartProperty::ValueType type;
    std::vector<std::string> keys;
  };
  // Written for each value type once the custom format is on, including Default, which adds
  // nothing further.
  const std::vector<std::string> head{"property-name", "custom-format", "value-type"};
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> keys = head;
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
  };
  const Row rows[] = {
      {ItemPartProperty::Default, with({})},
      {ItemPartProperty::Numeric, with({"add-thousands-separator"})},
      {ItemPartProperty::DateTime, with({"date-format", "add-leading-zeros"})},
      {ItemPartProperty::String, with({"case-type"})},
      {ItemPartProperty::Boolean, with({"boolean-format"})},
      {ItemPartProperty::SizeValue, with({"size-format", "add-thousands-separator"})},
      {ItemPartProperty::Duration, with({"add-thousands-separator", "round-to-seconds"})},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.type);
    // The other settings stay at their defaults on purpose. Equality counts settings that are not
    // written, so a changed one that the value type does not use would be lost and break the round
    // trip below.
    ItemPartProperty part(u"System.Size");
    part.set_custom_format(true);
    part.set_value_type(row.type);
    EXPECT_EQ(keys_of(part.to_json()), row.keys);
    // What the value type uses survives the round trip.
    EXPECT_TRUE(ItemPartProperty(part.to_json()).equals(part));
  }
}

// With the custom format off, the value type and the rounding flag set here are dropped on
// writing. The part read back therefore equals a new part that has just the name.
TEST(ItemPartPropertyJson, CustomFormatOffKeepsOnlyTheName) {
  ItemPartProperty part(u"System.Media.Duration");
  part.set_value_type(ItemPartProperty::Duration);
  part.set_round_to_seconds(true);
  EXPECT_EQ(boost::json::serialize(part.to_json()), R"({"property-name":"System.Media.Duration"})");
  EXPECT_TRUE(ItemPartProperty(part.to_json()).equals(ItemPartProperty(u"System.Media.Duration")));
  // The property name is the one key that must be present; the round trip above already reads an
  // object holding nothing else.
  EXPECT_EQ(error_of([] { ItemPartProperty(parse_object(R"({"custom-format":true})")); }),
            "Missing key in JSON: property-name");
}

// An unknown name falls back to the first entry of its table instead of raising an error. The date
// part is stricter: it refuses the same "iso-date" with an exception.
TEST(ItemPartPropertyJson, NamesOutsideTheirTablesMeanTheFirstValue) {
  ItemPartProperty part(parse_object(R"({"property-name":"P","custom-format":true,
      "value-type":"Numeric","boolean-format":"on-off","date-format":"iso-date",
      "size-format":"KB","case-type":"upper"})"));
  EXPECT_EQ(part.value_type(), ItemPartProperty::Default);
  EXPECT_EQ(part.boolean_format(), ItemPartProperty::YesNo);
  EXPECT_EQ(part.date_format(), ItemPartDate::ShortDate);
  EXPECT_EQ(part.size_format(), ItemPartSize::Bytes);
  EXPECT_EQ(part.case_type(), CaseType::Unchanged);

  ItemPartProperty read(parse_object(R"({"property-name":"P","custom-format":true,
      "value-type":"size","size-format":"auto","add-thousands-separator":true,
      "date-format":"hour-24","round-to-seconds":true})"));
  EXPECT_EQ(read.value_type(), ItemPartProperty::SizeValue);
  EXPECT_EQ(read.size_format(), ItemPartSize::Auto);
  EXPECT_TRUE(read.add_thousands_separator());
  // Settings another value type uses are still read, though not written back.
  EXPECT_EQ(read.date_format(), ItemPartDate::Hour24);
  EXPECT_TRUE(read.round_to_seconds());
  // The leniency covers unknown names, not wrong JSON types: a number in place of a string or of a
  // boolean still throws.
  EXPECT_ANY_THROW(ItemPartProperty(parse_object(R"({"property-name":7})")));
  EXPECT_ANY_THROW(ItemPartProperty(parse_object(R"({"property-name":"P","custom-format":1})")));

  // Writing is as lenient as reading. Enumeration values outside their tables come out as the
  // first name, where the size and date parts throw from to_json().
  ItemPartProperty odd(u"P");
  odd.set_custom_format(true);
  odd.set_value_type(ItemPartProperty::SizeValue);
  odd.set_size_format(static_cast<ItemPartSize::SizeFormat>(17));
  EXPECT_EQ(odd.to_json().at("size-format").as_string(), "bytes");
  // The value type has to change first, because date-format is written for DateTime values and not
  // for SizeValue.
  odd.set_value_type(ItemPartProperty::DateTime);
  odd.set_date_format(static_cast<ItemPartDate::DateFormat>(99));
  EXPECT_EQ(odd.to_json().at("date-format").as_string(), "short-date");
  odd.set_value_type(static_cast<ItemPartProperty::ValueType>(12));
  EXPECT_EQ(odd.to_json().at("value-type").as_string(), "default");
}

TEST(ItemPartProperty, EqualityCountsEverySetting) {
  const ItemPartProperty base(u"System.Size");
  // One copy for each setting. Each differs from base in that setting alone, so a comparison that
  // forgot one would fail at its index.
  std::vector<ItemPartProperty> changed(10, base);
  // Differs from the base name in one letter's case, which is enough: names are compared with
  // case.
  changed[0].set_property_name(u"System.size");
  changed[1].set_custom_format(true);
  // The custom format is still off here, so this setting would not reach the JSON, yet it counts
  // for equality. The same holds for the settings after it.
  changed[2].set_value_type(ItemPartProperty::Numeric);
  changed[3].set_add_thousands_separator(true);
  changed[4].set_date_format(ItemPartDate::Sec);
  changed[5].set_add_leading_zeros(true);
  changed[6].set_boolean_format(ItemPartProperty::OneZero);
  changed[7].set_case_type(CaseType::LowerCase);
  changed[8].set_size_format(ItemPartSize::Auto);
  changed[9].set_round_to_seconds(true);
  for (std::size_t i = 0; i < changed.size(); ++i) {
    EXPECT_FALSE(changed[i].equals(base)) << i;
    // Starts from a default part, so a setting that assign() failed to carry over would leave the
    // copy unequal.
    ItemPartProperty copy;
    copy.assign(changed[i]);
    EXPECT_TRUE(copy.equals(changed[i])) << i;
  }
}

TEST(ItemPartProperty, DefaultValueTypeProposals) {
  struct Row {
    std::uint16_t var_type;
    std::u16string name;
    ItemPartProperty::ValueType type;
  };
  // Some names decide the proposal regardless of a plain numeric type: type 21 gives SizeValue for
  // System.FileAllocationSize and Duration for System.Media.Duration, but Numeric for X. The match
  // is exact in case, so System.size is just another number. Types without a proposal give
  // Default, which leaves the display text in use.
  const Row rows[] = {
      {8, u"System.Size", ItemPartProperty::SizeValue},
      {21, u"System.FileAllocationSize", ItemPartProperty::SizeValue},
      {21, u"System.Media.Duration", ItemPartProperty::Duration},
      {21, u"System.size", ItemPartProperty::Numeric},
      {21, u"X", ItemPartProperty::Numeric},
      {5, u"X", ItemPartProperty::Numeric},
      {0x1000 | 31, u"X", ItemPartProperty::String},
      {30, u"X", ItemPartProperty::String},
      {11, u"X", ItemPartProperty::Boolean},
      {64, u"X", ItemPartProperty::DateTime},
      {17, u"X", ItemPartProperty::Default},
      {7, u"X", ItemPartProperty::Default},
      {0, u"X", ItemPartProperty::Default},
  };
  for (const auto &row : rows)
    EXPECT_EQ(ItemPartProperty::default_value_type(row.var_type, row.name), row.type)
        << row.var_type;
}

// Through the stand-in backend, which derives a few properties from a file's attributes.
TEST(ItemPartPropertyStandIn, ValuesOfARealFile) {
  BackendScope scope(stand_in_property_backend());
  test_support::TempFolder temp;
  // One byte more than 1024, so Auto has to round up to 2K while the numeric form still shows the
  // exact 1025.
  temp.write_file(u"Report.txt", std::string(1025, 'x'));
  NVItemsSet set(temp.windows_path(u"Report.txt"));
  ASSERT_EQ(set.selected().size(), 1u);
  NVItemBase &file = *set.selected()[0];

  ItemPartProperty size(u"System.Size");
  size.set_custom_format(true);
  size.set_value_type(ItemPartProperty::SizeValue);
  size.set_size_format(ItemPartSize::Auto);
  EXPECT_EQ(render(size, file), u"2K");
  size.set_value_type(ItemPartProperty::Numeric);
  EXPECT_EQ(render(size, file), u"1025");
  // A number read as a boolean is true when it is not zero, so 1025 gives the default format's
  // "Yes".
  size.set_value_type(ItemPartProperty::Boolean);
  EXPECT_EQ(render(size, file), u"Yes");

  ItemPartProperty name(u"System.FileName");
  EXPECT_EQ(render(name, file), u"Report.txt");
  name.set_custom_format(true);
  name.set_value_type(ItemPartProperty::String);
  name.set_case_type(CaseType::UpperCase);
  EXPECT_EQ(render(name, file), u"REPORT.TXT");

  ItemPartProperty modified(u"System.DateModified");
  modified.set_custom_format(true);
  modified.set_value_type(ItemPartProperty::DateTime);
  modified.set_date_format(ItemPartDate::Year4);
  using namespace std::chrono;
  // Noon in mid-June is far from a year's edge, so no time zone can turn the local year into
  // another one.
  const auto june_2001 = time_point_cast<seconds>(sys_days{2001y / 6 / 15} + 12h);
  // The file clock may count from a different start than the system clock, hence the conversion by
  // from_sys().
  std::filesystem::last_write_time(temp.path() / "Report.txt", file_clock::from_sys(june_2001));
  // Builds a second set after the time was changed, so the check does not depend on whether the
  // first item still holds the times it was made with.
  NVItemsSet reread(temp.windows_path(u"Report.txt"));
  EXPECT_EQ(render(modified, *reread.selected()[0]), u"2001");

  ItemPartProperty missing(u"System.NoSuchProperty");
  missing.set_custom_format(true);
  missing.set_value_type(ItemPartProperty::String);
  EXPECT_EQ(render(missing, file), u"");
}

} // namespace
