/*
 * Checks how the parts of a parsed pattern cut up a name, and how a new name is put together from
 * those parts. The matching tests parse a pattern text, match a name from part 0 on and compare
 * the texts taken. The tests of new names build a model over a made-up folder, mark its entries
 * included and change parts of the variant. Minimums must be refreshed before names are computed,
 * and names computed before validation. The last test infers patterns from generated names and
 * matches the names against them.
 */
#include "multirename/name_matching.h"

#include <algorithm>

#include "model_fixture.h"
#include "multirename/part_transforms.h"
#include "multirename/validation.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly_test;

namespace {

std::vector<std::u16string> texts(const MatchResult &result) {
  std::vector<std::u16string> out;
  for (const auto &matched : result)
    out.push_back(matched.text);
  return out;
}

using Texts = std::vector<std::u16string>;

// `taken` is the expected content of the result even when the name does not fit: parts matched
// before the failure stay in it. `title` becomes part of the test's name, so it must be unique
// here and hold only letters, digits and underscores.
struct MatchCase {
  const char *title;
  std::u16string pattern;
  std::u16string name;
  bool fits;
  Texts taken;
};

class Matching : public testing::TestWithParam<MatchCase> {};

TEST_P(Matching, Of) {
  const PatternVariant variant = parse(GetParam().pattern);
  MatchResult result;
  EXPECT_EQ(match_name_parts(GetParam().name, variant.parts, 0, result), GetParam().fits);
  EXPECT_EQ(texts(result), GetParam().taken);
}

// Empty strings stand for the empty text parts at the ends of a parsed pattern. In
// "a-report-b-report-c" the first wild part stops at the first "-report-" and takes "a", the last
// one takes "b-report-c". In "a125" the number part takes "125" and gives no digit back, so the
// text "5" finds nothing and two parts are recorded.
INSTANTIATE_TEST_SUITE_P(
    Names, Matching,
    testing::Values(MatchCase{"number", u"IMG_#", u"IMG_0012", true, {u"IMG_", u"0012", u""}},
                    MatchCase{"wild_takes_the_least",
                              u"*-report-*",
                              u"A-report-x",
                              true,
                              {u"", u"A", u"-report-", u"x", u""}},
                    MatchCase{"second_wild_takes_the_rest",
                              u"*-report-*",
                              u"a-report-b-report-c",
                              true,
                              {u"", u"a", u"-report-", u"b-report-c", u""}},
                    MatchCase{"greedy_number_fails", u"a#5", u"a125", false, {u"a", u"125"}},
                    MatchCase{"does_not_fit_at_once", u"IMG_#", u"DSC_0001", false, {}},
                    MatchCase{"wild_finds_no_way", u"x*y", u"xab", false, {u"x"}},
                    MatchCase{"text_left_over", u"ab", u"abc", false, {u"ab"}},
                    MatchCase{"empty_pattern_empty_name", u"", u"", true, {u""}}),
    [](const auto &info) { return std::string(info.param.title); });

// The extension part takes the dot and what follows it, or nothing at the end of the name.
// "IMG_1x" fails because the "x" after the number is neither.
TEST(Matching, ExtensionPartTakesTheDot) {
  const PatternVariant variant = parse(u"IMG_#", u".*", PatternMode::StemsWithExtension);
  MatchResult result;
  EXPECT_TRUE(match_name_parts(u"IMG_1.jpeg", variant.parts, 0, result));
  EXPECT_EQ(result.back().text, u".jpeg");
  result.clear();
  EXPECT_FALSE(match_name_parts(u"IMG_1x", variant.parts, 0, result));
  // A name without an extension has an empty one.
  result.clear();
  EXPECT_TRUE(match_name_parts(u"IMG_1", variant.parts, 0, result));
  EXPECT_EQ(result.back().text, u"");
}

// The name holds no "b", so no split can fit. A search that tried every way to share 250 letters
// among 41 wild parts would not end in practical time; this test ends only if the matcher limits
// its backtracking.
TEST(Matching, ManyWildPartsAreBounded) {
  std::u16string pattern, name(250, u'a');
  for (int i = 0; i < 40; ++i)
    pattern += u"*a";
  pattern += u"*b";
  const PatternVariant variant = parse(pattern);
  MatchResult result;
  EXPECT_FALSE(match_name_parts(name, variant.parts, 0, result));
}

// The new number is value - minimum + start, padded to the old width: 12 - 12 + 1 gives "0001" and
// 107 - 12 + 1 gives "0096". The minimum covers included entries only, and the extension, not
// being in the pattern, is kept.
TEST(NewNames, FromTheTransformedParts) {
  RenameModel model;
  select_files(model, {u"IMG_0012.jpg", u"IMG_0013.jpg", u"IMG_0107.jpg"});
  PatternVariant variant = parse(u"IMG_#");
  set_typed_text(variant.parts[0], u"Photo ");
  variant.parts[1].renumber = true;
  variant.parts[1].start = 1;
  EXPECT_FALSE(refresh_part_minimums(variant, model)); // nothing is included yet
  for (const auto &entry : model.selected)
    entry->included = true;
  EXPECT_TRUE(refresh_part_minimums(variant, model));
  EXPECT_EQ(variant.parts[1].minimum, 12);
  for (const auto &entry : model.selected)
    EXPECT_TRUE(compute_new_name(variant, *entry));
  EXPECT_EQ(model.selected[0]->new_name, u"Photo 0001.jpg");
  EXPECT_EQ(model.selected[2]->new_name, u"Photo 0096.jpg");
}

// A false return still leaves new_name filled, with the present name, so validation finds no
// difference and reports `unchanged`.
TEST(NewNames, NameThatDoesNotFitKeepsItsName) {
  RenameModel model;
  select_files(model, {u"IMG_0001.jpg", u"DSC_0001.jpg"});
  for (const auto &entry : model.selected)
    entry->included = true;
  PatternVariant variant = parse(u"IMG_#");
  set_typed_text(variant.parts[0], u"P");
  EXPECT_TRUE(compute_new_name(variant, *model.selected[0]));
  EXPECT_FALSE(compute_new_name(variant, *model.selected[1]));
  EXPECT_EQ(model.selected[0]->new_name, u"P0001.jpg");
  EXPECT_EQ(model.selected[1]->new_name, u"DSC_0001.jpg");
  validate_all(model);
  EXPECT_EQ(model.selected[1]->status, Filename::Status::unchanged);
}

// In "a125" the number is not followed by "x", so the entry adds no minimum. The twenty nines
// exceed 64 bits and count as INT64_MAX; "a7x" then lowers that to 7. The list has one element
// because the pattern has one number part.
TEST(NewNames, MinimumsSkipNamesThatDoNotFitAndSaturate) {
  RenameModel model;
  select_files(model, {u"a125", u"a7x", u"a99999999999999999999x"});
  for (const auto &entry : model.selected)
    entry->included = true;
  PatternVariant variant = parse(u"a#x");
  std::vector<std::int64_t> minimums;
  update_part_minimums(variant, *model.selected[0], minimums); // does not fit
  EXPECT_TRUE(minimums.empty());
  update_part_minimums(variant, *model.selected[2], minimums);
  EXPECT_EQ(minimums, (std::vector<std::int64_t>{INT64_MAX}));
  update_part_minimums(variant, *model.selected[1], minimums);
  EXPECT_EQ(minimums, (std::vector<std::int64_t>{7}));
  EXPECT_EQ(read_decimal(u"0012"), 12);
}

// The old numbers are cleared and a five-digit counter is typed into the text part after them. The
// counter reads each entry's row, so rows are numbered first: row 0 gives "00001" and row 9999
// gives "10000", which just fills the width.
TEST(NewNames, RenumberingTenThousandRowsIsExact) {
  std::vector<std::u16string> names;
  for (int i = 0; i < 10000; ++i) {
    std::u16string name = u"IMG_";
    for (char c : std::to_string(100000 + i * 3))
      name += char16_t(c);
    names.push_back(name + u".jpg");
  }
  RenameModel model;
  select_files(model, names);
  for (const auto &entry : model.selected)
    entry->included = true;
  number_rows(model, selected_rows(model));
  PatternVariant variant = parse(u"IMG_#");
  variant.parts[1].clear = true;
  set_typed_text(variant.parts[2], u"<1:5>");
  std::size_t n = 0;
  for (const auto &entry : model.selected) {
    compute_new_name(variant, *entry);
    std::u16string expected = u"IMG_";
    std::string digits = std::to_string(1 + n++);
    expected += std::u16string(5 - digits.size(), u'0');
    for (char c : digits)
      expected += char16_t(c);
    ASSERT_EQ(entry->new_name, expected + u".jpg");
  }
  validate_all(model);
  validate_overall(model);
  EXPECT_EQ(model.overall_status, Filename::Status::fine);
}

} // namespace

namespace {

// Every selected name fits the pattern inferred from the names: whatever the
// names, none is left out of renaming by the inference. (When the first name
// in key order has no extension the common extension is empty, and the
// variants with extensions then match the other names whole: those may not
// fit, and keep their names.)
TEST(NewNames, EverySelectedNameFitsItsInferredPattern) {
  static const char *pieces[] = {"IMG_", "0",      "12",       "007", "-",  " ",
                                 "a",    "b",      "Beach",    "#",   "x1", "2024",
                                 ".",    "(copy)", "\xc3\xa9", "_v",  "9"};
  // The fixed seed makes each run generate the same names, so a failure can be repeated. The low
  // bits of such a generator repeat after few steps and are shifted out.
  std::uint32_t seed = 1;
  const auto random = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (int round = 0; round < 60; ++round) {
    std::vector<std::u16string> names;
    const std::size_t count = 2 + random() % 6;
    while (names.size() < count) {
      std::string name;
      for (std::size_t k = 0, n = 1 + random() % 6; k < n; ++k)
        name += pieces[random() % std::size(pieces)];
      std::u16string wide;
      for (char16_t c : std::u16string(name.begin(), name.end()))
        wide += c == 0xc3 ? u'\u00e9' : c == 0xa9 ? u'\u00e0' : c;
      if (std::find(names.begin(), names.end(), wide) == names.end()) names.push_back(wide);
    }
    RenameModel model;
    select_files(model, names);
    const PatternVariants all = build_pattern_variants(model);
    const bool any_extension = std::any_of(names.begin(), names.end(), [](const auto &name) {
      return name.find(u'.') != std::u16string::npos;
    });
    for (const PatternVariant &variant : all.variants) {
      if (variant.extension_in_pattern && all.extension_empty && any_extension) continue;
      for (const auto &entry : model.selected) {
        // The split gives the text that this variant's parts are meant for, the stem or the whole
        // name; matching entry->name directly would fail for stem patterns.
        const NameSplit split = split_for_variant(variant, *entry);
        MatchResult result;
        EXPECT_TRUE(match_name_parts(split.matched, variant.parts, 0, result))
            << std::string(entry->name.begin(), entry->name.end()) << " against "
            << std::string(variant.pattern_text.begin(), variant.pattern_text.end());
      }
    }
  }
}

} // namespace
