// The auto-number part.
#include "core/item_part_auto_number.h"

#include "core/platform/locale_text.h"
#include "core/tests/item_part_fixture.h"

#include <gtest/gtest.h>

using namespace item_part_test;

namespace {

// The texts the part writes for n items in one context.
std::vector<std::u16string> run(const ItemPartAutoNumber &part, int n) {
  ItemTree tree;
  NVItemBase &item = tree.item(u"C:", u"a");
  RecordingRunner runner;
  // One context serves all n calls, because the running count lives in it and not in the part. A
  // new context per run() starts the count again, so a test can call run() repeatedly on the same
  // part.
  GenerateContext context(nullptr, &runner);
  std::vector<std::u16string> texts;
  for (int i = 0; i < n; ++i) {
    // The output grows with each call; remembering its length first lets the new text be cut off
    // its end.
    const std::size_t before = context.output.size();
    part.generate(context, item, 0);
    texts.push_back(context.output.substr(before));
  }
  return texts;
}

using Texts = std::vector<std::u16string>;

// The number is start plus count times step, the count beginning at 0: with start 10 and step 5
// the third item gets 10 + 2 * 5 = 20, padded to 0020. The digit count is a minimum, so 12345 is
// not cut to four digits, and step 0 repeats the start.
TEST(ItemPartAutoNumber, CountsFromStartBySteps) {
  ItemPartAutoNumber part;
  part.set_start(1);
  EXPECT_EQ(run(part, 3), (Texts{u"1", u"2", u"3"}));
  part.set_start(10);
  part.set_step(5);
  part.set_add_leading_zeros(true);
  part.set_ndigits(4);
  EXPECT_EQ(run(part, 3), (Texts{u"0010", u"0015", u"0020"}));
  EXPECT_EQ(part.format_number(12345), u"12345");
  part.set_step(0);
  EXPECT_EQ(run(part, 2), (Texts{u"0010", u"0010"}));
}

// The arithmetic is unsigned 64-bit and wraps without an error. One step past 18446744073709551615
// is 0, and with a step of 2^63 the third item is 2 * 2^63 = 2^64, which is 0 again.
TEST(ItemPartAutoNumber, WrapsAt2To64) {
  ItemPartAutoNumber part;
  part.set_start(~std::uint64_t{0});
  EXPECT_EQ(run(part, 2), (Texts{u"18446744073709551615", u"0"}));
  part.set_start(0);
  part.set_step(std::uint64_t{1} << 63);
  EXPECT_EQ(run(part, 3), (Texts{u"0", u"9223372036854775808", u"0"}));
}

// Padding comes first: 1234 becomes 0001234, which is then grouped from the right into 0, 001 and
// 234. Separators therefore do not count towards the seven digits. Grouping first and padding
// afterwards would give another text.
TEST(ItemPartAutoNumber, PaddingThenGroupingCountsThePaddingZeros) {
  // Taken from the platform so that the expected texts hold under whatever locale the machine
  // uses.
  const std::u16string sep = platform::locale_thousands_separator();
  ItemPartAutoNumber part;
  part.set_add_thousands_separator(true);
  EXPECT_EQ(part.format_number(1234567), u"1" + sep + u"234" + sep + u"567");
  part.set_add_leading_zeros(true);
  part.set_ndigits(7);
  EXPECT_EQ(part.format_number(1234), u"0" + sep + u"001" + sep + u"234");
  // The 1,235th item of a part starting at 0.
  EXPECT_EQ(run(part, 1235).back(), u"0" + sep + u"001" + sep + u"234");
}

// The counter moves on once per generate() call, not once per item. Two parts in one name
// therefore take turns: the first item uses up counts 0 and 1 and shows 1,2, the second shows 3,4,
// and four calls leave the counter at 4.
TEST(ItemPartAutoNumber, PartsShareTheContextCounter) {
  ItemPartAutoNumber first, second;
  first.set_start(1);
  second.set_start(1);
  ItemTree tree;
  RecordingRunner runner;
  GenerateContext context(nullptr, &runner);
  for (const char16_t *name : {u"a", u"b"}) {
    NVItemBase &item = tree.item(u"C:", name);
    first.generate(context, item, 0);
    context.append(u",");
    second.generate(context, item, 0);
    context.append(u";");
  }
  EXPECT_EQ(context.output, u"1,2;3,4;");
  EXPECT_EQ(context.counter, 4u);
}

// The JSON has no member for the leading-zeros flag itself. Reading switches it on when nDigits is
// present, and writing leaves nDigits out when it is off.
TEST(ItemPartAutoNumber, NDigitsPresenceIsTheLeadingZerosFlag) {
  ItemPartAutoNumber without(parse_object(R"({"start":3,"step":2})"));
  EXPECT_FALSE(without.add_leading_zeros());
  EXPECT_EQ(without.ndigits(), 0u);
  // Switched on later, it pads to 0 digits until a count is set.
  without.set_add_leading_zeros(true);
  EXPECT_EQ(without.format_number(7), u"7");

  ItemPartAutoNumber with(
      parse_object(R"({"start":3,"step":2,"nDigits":3,"addThousandsSeparator":false})"));
  EXPECT_TRUE(with.add_leading_zeros());
  EXPECT_EQ(with.format_number(7), u"007");
  // The members come out in the part's own order, with nDigits last, whatever their order in the
  // input.
  EXPECT_EQ(boost::json::serialize(with.to_json()),
            R"({"start":3,"step":2,"addThousandsSeparator":false,"nDigits":3})");

  // Leading zeros off: the count is not written and comes back as 0.
  ItemPartAutoNumber off;
  // The count is kept in memory even while leading zeros are off, but to_json() drops it. The part
  // read back thus has 0 digits instead of 6 and is not equal to its source.
  off.set_ndigits(6);
  const ItemPartAutoNumber reread(off.to_json());
  EXPECT_EQ(keys_of(off.to_json()),
            (std::vector<std::string>{"start", "step", "addThousandsSeparator"}));
  EXPECT_EQ(reread.ndigits(), 0u);
  EXPECT_FALSE(reread.equals(off));
}

// A number written as 5.0 is accepted because its value is whole; fractions, negative values and
// strings throw. The nDigits value 4294967296 is 2^32, one more than 32 bits can hold, so it is
// refused, while a large count that does fit is lowered to the bound, as a later test shows.
TEST(ItemPartAutoNumber, NumbersMustBeWholeAndNonNegative) {
  struct Row {
    const char *json;
    bool reads;
  };
  const Row rows[] = {
      {R"({"start":5.0,"step":1})", true},
      {R"({"start":18446744073709551615,"step":1})", true},
      {R"({"start":5.5,"step":1})", false},
      {R"({"start":-1,"step":1})", false},
      {R"({"start":"5","step":1})", false},
      {R"({"start":1,"step":1,"nDigits":-1})", false},
      {R"({"start":1,"step":1,"nDigits":4294967296})", false},
      {R"({"start":1,"step":1,"nDigits":2.5})", false},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.json);
    if (row.reads)
      EXPECT_NO_THROW(ItemPartAutoNumber(parse_object(row.json)));
    else
      EXPECT_ANY_THROW(ItemPartAutoNumber(parse_object(row.json)));
  }
  EXPECT_EQ(ItemPartAutoNumber(parse_object(R"({"start":5.0,"step":1})")).start(), 5u);
  // start and step are both required, and the message names the one that is absent.
  EXPECT_EQ(error_of([] { ItemPartAutoNumber(parse_object(R"({"start":1})")); }),
            "Missing key in JSON: step");
  EXPECT_EQ(error_of([] { ItemPartAutoNumber(parse_object(R"({"step":1})")); }),
            "Missing key in JSON: start");
}

// The bound applies on both ways in, the JSON and the setter.
TEST(ItemPartAutoNumber, DigitCountIsBoundedByWhatTheEditorOffers) {
  // A file asking for billions of zeros per item pads to the bound instead.
  ItemPartAutoNumber huge(parse_object(R"({"start":1,"step":1,"nDigits":4000000000})"));
  EXPECT_EQ(huge.ndigits(), ItemPartAutoNumber::max_ndigits);
  EXPECT_EQ(huge.format_number(1), u"00000000000000000001");
  ItemPartAutoNumber set;
  set.set_ndigits(0xFFFFFFFFu);
  EXPECT_EQ(set.ndigits(), ItemPartAutoNumber::max_ndigits);
  set.set_ndigits(20);
  EXPECT_EQ(set.ndigits(), 20u);
  set.set_add_leading_zeros(true);
  // The largest 64-bit number has exactly 20 digits, so at this count it is neither padded nor
  // cut.
  EXPECT_EQ(set.format_number(~std::uint64_t{0}), u"18446744073709551615");
}

// Two parts that would write the same numbers can still be unequal, since the digit count is
// compared even when it has no effect on the text. assign() has to copy it along with the flags
// for the last check to hold.
TEST(ItemPartAutoNumber, EqualityCountsTheDigitsEvenWithoutLeadingZeros) {
  ItemPartAutoNumber a, b;
  EXPECT_TRUE(a.equals(b));
  b.set_ndigits(5);
  EXPECT_FALSE(a.equals(b));
  b.set_ndigits(4);
  b.set_add_thousands_separator(true);
  EXPECT_FALSE(a.equals(b));
  a.assign(b);
  EXPECT_TRUE(a.equals(b));
}

} // namespace
