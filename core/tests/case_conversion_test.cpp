// The eleven case conversions, word splitting and the case-type names, on
// ASCII and non-ASCII text; the results are the same in both builds because
// the mappings come from our own Unicode table.
#include "core/case_conversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/unicode_tables.h"

namespace {

// Pins down the case conversions with tables of input and expected text, run through one
// parameterised test, and then checks the pieces they rest on: word splitting, capitalising, type
// names and the Unicode mappings. Title, sentence, upper and lower case change letters in place
// and keep the text's separators. The camel, Pascal, snake and kebab forms split the text into
// words and join them again, so the original separators are lost.
struct ConvertCase {
  CaseType type;
  std::u16string input;
  std::u16string expected;
};

class Conversion : public testing::TestWithParam<ConvertCase> {};

// Runs each row through both convert() and apply(), so the copying and the in-place form cannot
// drift apart.
TEST_P(Conversion, GivesTheExpectedText) {
  const ConvertCase &c = GetParam();
  const CaseConverter converter(c.type);
  EXPECT_EQ(converter.convert(c.input), c.expected);
  std::u16string in_place = c.input;
  converter.apply(in_place);
  EXPECT_EQ(in_place, c.expected);
}

// Small words stay lower case except as the first or last word: "of" opens "Of Mice and Men" and
// "for" closes "What Is It For". Only words with letters count for this, so in "in 2 of 3" the
// last word is "of". An apostrophe, hyphen or digit ends a word, which is why "it's" becomes
// "It'S" and "abc1def" becomes "Abc1Def". "des" is not on the small-word list and gets its
// capital.
INSTANTIATE_TEST_SUITE_P(
    Title, Conversion,
    testing::Values(ConvertCase{CaseType::TitleCase, u"the quick brown fox jumps over the lazy dog",
                                u"The Quick Brown Fox Jumps Over the Lazy Dog"},
                    ConvertCase{CaseType::TitleCase, u"of mice and men", u"Of Mice and Men"},
                    ConvertCase{CaseType::TitleCase, u"what is it for", u"What Is It For"},
                    ConvertCase{CaseType::TitleCase, u"it's", u"It'S"},
                    // The last word is the one holding the last letter, even
                    // when digits or punctuation follow it.
                    ConvertCase{CaseType::TitleCase, u"look it up!", u"Look It Up!"},
                    ConvertCase{CaseType::TitleCase, u"in 2 of 3", u"In 2 Of 3"},
                    ConvertCase{CaseType::TitleCase, u"42 - ...", u"42 - ..."},
                    ConvertCase{CaseType::TitleCase, u"abc1def", u"Abc1Def"},
                    ConvertCase{CaseType::TitleCase, u"e-mail", u"E-Mail"},
                    ConvertCase{CaseType::TitleCase, u"12. the end", u"12. The End"},
                    ConvertCase{CaseType::TitleCase, u"hELLO wORLD", u"Hello World"},
                    ConvertCase{CaseType::TitleCase, u"A TALE OF TWO CITIES",
                                u"A Tale of Two Cities"},
                    ConvertCase{CaseType::TitleCase, u"\u00E9lan vital", u"\u00C9lan Vital"},
                    ConvertCase{CaseType::TitleCase, u"\u00C9COLE des beaux-arts",
                                u"\u00C9cole Des Beaux-Arts"},
                    ConvertCase{CaseType::TitleCase, u"stra\u00DFe", u"Stra\u00DFe"}));

// A full stop, question mark or exclamation mark makes the next letter a capital, with no space
// needed, hence "E.G. This". Digits do not use the capital up: "3 apples" becomes "3 Apples". All
// other letters are lowered.
INSTANTIATE_TEST_SUITE_P(
    Sentence, Conversion,
    testing::Values(
        ConvertCase{CaseType::SentenceCase, u"hello. WORLD? yes! ok", u"Hello. World? Yes! Ok"},
        ConvertCase{CaseType::SentenceCase, u"3 apples", u"3 Apples"},
        ConvertCase{CaseType::SentenceCase, u"e.g. this", u"E.G. This"},
        ConvertCase{CaseType::SentenceCase, u"\u00E9lan. \u00C9COLE", u"\u00C9lan. \u00C9cole"}));

// Mappings go from one UTF-16 unit to one unit, so the length never changes: U+0130 lowers to a
// plain "i" without a combining dot, and the surrogate pair between "a" and "b" passes through
// intact. Values outside the enum, 11 and -1, act as Unchanged.
INSTANTIATE_TEST_SUITE_P(
    UpperLower, Conversion,
    testing::Values(ConvertCase{CaseType::UpperCase, u"caf\u00E9", u"CAF\u00C9"},
                    ConvertCase{CaseType::UpperCase, u"stra\u00DFe",
                                u"STRA\u00DFE"}, // no one-unit ẞ
                    ConvertCase{CaseType::UpperCase, u"a\U0001F600b", u"A\U0001F600B"},
                    ConvertCase{CaseType::UpperCase, u"\u00FF\u0101\u03C9", u"\u0178\u0100\u03A9"},
                    ConvertCase{CaseType::LowerCase, u"\u00C9COLE", u"\u00E9cole"},
                    ConvertCase{CaseType::LowerCase, u"\u0130I", u"ii"},
                    ConvertCase{CaseType::Unchanged, u"MiXeD", u"MiXeD"},
                    ConvertCase{static_cast<CaseType>(11), u"MiXeD", u"MiXeD"},
                    ConvertCase{static_cast<CaseType>(-1), u"MiXeD", u"MiXeD"}));

// In a run of capitals the last one starts the next word, so "XMLHttpRequest" splits as XML, Http,
// Request. Digits stay with the letters before them, but a letter after a digit starts a new word:
// "version2Beta" keeps its form while "2nd place" becomes 2, nd, place and then "2NdPlace".
INSTANTIATE_TEST_SUITE_P(
    Words, Conversion,
    testing::Values(ConvertCase{CaseType::CamelCase, u"Hello World", u"helloWorld"},
                    ConvertCase{CaseType::CamelCase, u"XMLHttpRequest", u"xmlHttpRequest"},
                    ConvertCase{CaseType::CamelCase, u"my_file-name.txt", u"myFileNameTxt"},
                    ConvertCase{CaseType::CamelCase, u"version2Beta", u"version2Beta"},
                    ConvertCase{CaseType::CamelCase, u"2nd place", u"2NdPlace"},
                    ConvertCase{CaseType::CamelCase, u"\u00C9COLE normale", u"\u00E9coleNormale"},
                    ConvertCase{CaseType::PascalCase, u"hello world", u"HelloWorld"},
                    ConvertCase{CaseType::PascalCase, u"\u00E9lan vital", u"\u00C9lanVital"},
                    ConvertCase{CaseType::SnakeCase, u"Hello World.txt", u"hello_world_txt"},
                    ConvertCase{CaseType::SnakeCaseUpper, u"Hello World.txt", u"HELLO_WORLD_TXT"},
                    ConvertCase{CaseType::SnakeCaseUpper, u"stra\u00DFe", u"STRA\u00DFE"},
                    ConvertCase{CaseType::KebabCase, u"Hello World.txt", u"hello-world-txt"},
                    ConvertCase{CaseType::KebabCase, u"\u00C9lan Vital", u"\u00E9lan-vital"},
                    ConvertCase{CaseType::KebabCaseUpper, u"Hello World.txt", u"HELLO-WORLD-TXT"},
                    ConvertCase{CaseType::KebabCase, u"a\u00A0b c",
                                u"a\u00A0b-c"})); // U+00A0 joins

TEST(CaseConversion, EveryTypeOnNonAsciiWords) {
  // One word each in mixed, upper and lower case, so that every conversion has something to
  // change.
  const std::u16string text = u"\u00E9lan \u00C9COLE stra\u00DFe";
  const std::u16string expected[] = {
      text,                                // Unchanged
      u"\u00C9LAN \u00C9COLE STRA\u00DFE", // UpperCase
      u"\u00E9lan \u00E9cole stra\u00DFe", // LowerCase
      u"\u00C9lan \u00C9cole Stra\u00DFe", // TitleCase
      u"\u00C9lan \u00E9cole stra\u00DFe", // SentenceCase
      u"\u00E9lan\u00C9coleStra\u00DFe",   // CamelCase
      u"\u00C9lan\u00C9coleStra\u00DFe",   // PascalCase
      u"\u00E9lan_\u00E9cole_stra\u00DFe", // SnakeCase
      u"\u00C9LAN_\u00C9COLE_STRA\u00DFE", // SnakeCaseUpper
      u"\u00E9lan-\u00E9cole-stra\u00DFe", // KebabCase
      u"\u00C9LAN-\u00C9COLE-STRA\u00DFE", // KebabCaseUpper
  };
  // The enum value is the index into expected, so the rows above must stay in enum order, and a
  // new type needs both a row and a higher bound here.
  for (int type = 0; type <= 10; ++type) {
    EXPECT_EQ(CaseConverter(static_cast<CaseType>(type)).convert(text), expected[type])
        << case_type_to_string(static_cast<CaseType>(type));
  }
}

TEST(CaseConversion, TextWithoutWordCharacters) {
  const std::u16string text = u" -_. !";
  for (int type = 0; type <= 10; ++type) {
    // Types from 5 (CamelCase) on build their result from words alone, so text without words gives
    // an empty string. Types 0 to 4 keep the separators as they are.
    const std::u16string expected = type >= 5 ? u"" : text;
    EXPECT_EQ(CaseConverter(static_cast<CaseType>(type)).convert(text), expected) << type;
  }
}

// Covers the three kinds of boundary: lower to upper case, the end of a run of capitals, and digit
// to letter. A letter followed by a digit is no boundary, so "file2" stays whole, and repeated
// separators produce no empty words.
TEST(CaseConversion, SplitWords) {
  struct Case {
    std::u16string text;
    std::vector<std::u16string> words;
  } cases[] = {
      {u"camelCase", {u"camel", u"Case"}},
      {u"HTTPServer", {u"HTTP", u"Server"}},
      {u"endsWithHTTP", {u"ends", u"With", u"HTTP"}},
      {u"abc123def", {u"abc123", u"def"}},
      {u"2nd", {u"2", u"nd"}},
      {u"file2", {u"file2"}},
      {u"  a__b--c  ", {u"a", u"b", u"c"}},
      {u"\u00E9l\u00C9ve", {u"\u00E9l", u"\u00C9ve"}},
      {u"", {}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(split_words(c.text), c.words);
}

TEST(CaseConversion, Helpers) {
  EXPECT_EQ(capitalize_word(u""), u"");
  // The capital goes to the first letter, not the first character; digits before it are kept and
  // the letters after it are lowered.
  EXPECT_EQ(capitalize_word(u"12aBC"), u"12Abc");
  EXPECT_EQ(capitalize_word(u"\u00E9COLE"), u"\u00C9cole");
  EXPECT_EQ(join_words({u"a", u"b", u"c"}, u", "), u"a, b, c");
  EXPECT_EQ(join_words({}, u"-"), u"");
  EXPECT_TRUE(is_word_char(u'a'));
  EXPECT_TRUE(is_word_char(u'7'));
  // The no-break space counts as part of a word, unlike the ordinary space below.
  EXPECT_TRUE(is_word_char(u'\u00A0'));
  EXPECT_FALSE(is_word_char(u'_'));
  EXPECT_FALSE(is_word_char(u' '));
  const auto &small = title_small_words();
  EXPECT_EQ(small.count(u"via"), 1u);
  EXPECT_EQ(small.count(u"with"), 0u);
  // Comparing addresses checks that each call returns the same set instead of building a new one.
  EXPECT_EQ(&small, &title_small_words());
}

// Rows must run through the enum values from 0 without a gap, and each name must convert to its
// value and back. The counter ends as the number of rows, 11.
TEST(CaseConversion, Names) {
  int expected_value = 0;
  for (const CaseTypeName &row : case_type_table()) {
    EXPECT_EQ(static_cast<int>(row.value), expected_value++);
    EXPECT_EQ(case_type_from_string(row.name), row.value);
    EXPECT_EQ(case_type_to_string(row.value), row.name);
  }
  EXPECT_EQ(expected_value, 11);
  EXPECT_EQ(case_type_from_string("KebabCaseUpper"), CaseType::KebabCaseUpper);
  // Lookup is case-sensitive, and any unknown name, the empty one included, falls back to
  // Unchanged.
  EXPECT_EQ(case_type_from_string("upperCase"), CaseType::Unchanged);
  EXPECT_EQ(case_type_from_string(""), CaseType::Unchanged);
  EXPECT_EQ(case_type_to_string(static_cast<CaseType>(11)), "Unchanged");
  EXPECT_EQ(case_type_to_string(static_cast<CaseType>(-1)), "Unchanged");
}

TEST(CaseConversion, ApplyUnchangedLeavesTheTextAlone) {
  std::u16string text = u"MiXeD";
  // Remembered so that the test can check that the text still sits in the same buffer, as well as
  // being equal.
  const char16_t *data = text.data();
  CaseConverter(CaseType::Unchanged).apply(text);
  EXPECT_EQ(text, u"MiXeD");
  EXPECT_EQ(text.data(), data);
}

TEST(UnicodeTable, ClassesAndMappings) {
  EXPECT_TRUE(unicode::is_alpha(u'\u4E2D'));
  EXPECT_TRUE(unicode::is_alpha(u'\u0301')); // a combining mark stays inside its word
  EXPECT_FALSE(unicode::is_alpha(u'1'));
  EXPECT_FALSE(unicode::is_alpha(u'\xD83D'));
  EXPECT_TRUE(unicode::is_digit(u'\u0663'));
  EXPECT_FALSE(unicode::is_digit(u'a'));
  EXPECT_TRUE(unicode::is_upper(u'\u00C9'));
  EXPECT_TRUE(unicode::is_lower(u'\u00DF'));
  // The micro sign's capital is the Greek capital mu, which lies outside Latin-1.
  EXPECT_EQ(unicode::to_upper(u'\u00B5'), u'\u039C');
  // This mapping runs one way only: capital sharp s lowers to U+00DF, while the upper-case rows
  // above leave U+00DF as it is.
  EXPECT_EQ(unicode::to_lower(u'\u1E9E'), u'\u00DF');
  // Surrogates map to themselves, which lets text be converted unit by unit without breaking
  // pairs.
  EXPECT_EQ(unicode::to_upper(u'\xD800'), u'\xD800');
  EXPECT_EQ(unicode::to_lower(u'Z'), u'z');
  // The character right after "z", to catch a range that ends one too late.
  EXPECT_EQ(unicode::to_upper(u'{'), u'{');
}

} // namespace
