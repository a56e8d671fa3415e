/*
 * Checks how pattern text is split into text, number and wild parts, and how a selection gets
 * variants of its pattern, with numbers as numbers or as text and with or without the extension. A
 * text part, possibly empty, stands before, between and after the markers of the pattern itself,
 * so its markers sit at odd indexes, which the tests rely on. Other tests turn variants into
 * filters that must keep the selected entries, carry typed text and settings from one variant to
 * another, and align the text parts of two lists.
 */
#include "multirename/pattern_parts.h"

#include "model_fixture.h"
#include "multirename/part_transforms.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly_test;
using Kind = PatternPart::Kind;

namespace {

// "T:text" for a Text part (T* when it keeps its match), "#" Number, "*" Wild, "*." extension.
std::vector<std::string> describe(const PatternVariant &variant) {
  std::vector<std::string> out;
  for (const auto &part : variant.parts) {
    switch (part.kind) {
    case Kind::Text: {
      std::string text = part.keep_matched ? "T*:" : "T:";
      // Cutting each character down to char loses nothing here, since the patterns described in
      // these tests are plain ASCII.
      for (char16_t c : part.inferred)
        text += char(c);
      out.push_back(text);
      break;
    }
    case Kind::Number:
      out.push_back("#");
      break;
    case Kind::Wild:
      out.push_back(part.extension_part ? "*." : "*");
      break;
    }
  }
  return out;
}

using Parts = std::vector<std::string>;

TEST(PatternParts, ParsingTokens) {
  // The empty text part after the marker gives the user a place to add text, and it keeps its
  // match until something is typed there.
  EXPECT_EQ(describe(parse(u"IMG_#")), (Parts{"T:IMG_", "#", "T*:"}));
  EXPECT_EQ(describe(parse(u"*-report-*")), (Parts{"T*:", "*", "T:-report-", "*", "T*:"}));
  // Four markers give five text parts, nine parts in total, even where two markers touch.
  EXPECT_EQ(describe(parse(u"*#x#*")),
            (Parts{"T*:", "*", "T*:", "#", "T:x", "#", "T*:", "*", "T*:"}));
  EXPECT_EQ(describe(parse(u"*\\#*")), (Parts{"T*:", "*", "T:#", "*", "T*:"}));
  EXPECT_EQ(describe(parse(u"")), (Parts{"T*:"}));
  // A backslash with nothing after it is dropped.
  EXPECT_EQ(describe(parse(u"a\\")), (Parts{"T:a"}));
}

TEST(PatternParts, ParsedValues) {
  const PatternVariant variant = parse(u"x*#");
  ASSERT_EQ(variant.parts.size(), 5u);
  const PatternPart &wild = variant.parts[1];
  // Lengths have defaults before the user chooses any: 8 for a wild part, 4 for a number.
  EXPECT_EQ(wild.length, 8);
  EXPECT_TRUE(wild.keep_matched);
  EXPECT_EQ(wild.start, -1);
  EXPECT_EQ(variant.parts[3].length, 4);
  EXPECT_EQ(variant.parts[0].typed, u"x");
  EXPECT_FALSE(variant.parts[0].keep_matched);
  EXPECT_FALSE(variant.extension_in_pattern);
}

TEST(PatternParts, CommonExtensionJoinsTheParts) {
  // The extension goes into the empty text part behind the number instead of adding one. That part
  // then has text of its own, so it no longer keeps its match.
  PatternVariant with_txt = parse(u"IMG_#", u".txt", PatternMode::StemsWithExtension);
  EXPECT_EQ(describe(with_txt), (Parts{"T:IMG_", "#", "T:.txt"}));
  EXPECT_EQ(with_txt.pattern_text, u"IMG_#.txt");
  EXPECT_EQ(with_txt.parts[2].typed, u".txt");
  EXPECT_FALSE(with_txt.parts[2].keep_matched);
  EXPECT_TRUE(with_txt.extension_in_pattern);

  // Differing extensions cannot become fixed text, so they get a wild part of their own, flagged
  // as the extension, and the empty text part before it stays.
  PatternVariant mixed = parse(u"IMG_#", u".*", PatternMode::StemsWithExtension);
  EXPECT_EQ(describe(mixed), (Parts{"T:IMG_", "#", "T*:", "*."}));
  EXPECT_EQ(mixed.pattern_text, u"IMG_#.*");

  // Stems mode leaves the extension outside.
  EXPECT_EQ(parse(u"IMG_#", u".txt", PatternMode::Stems).pattern_text, u"IMG_#");
}

TEST(PatternParts, ExtensionWithAHashIsLiteralInThePatternText) {
  const PatternVariant variant = parse(u"x*", u".c#", PatternMode::StemsWithExtension);
  EXPECT_EQ(variant.pattern_text, u"x*.c\\#");
  // Only the pattern text carries the backslash; the part holds the extension as it appears in the
  // names.
  EXPECT_EQ(variant.parts.back().inferred, u".c#");
  EXPECT_TRUE(wildcard_match(variant.pattern_text, u"xyz.c#"));
}

TEST(PatternParts, VariantsOfASelection) {
  RenameModel model;
  select_files(model, {u"IMG_0012.jpg", u"IMG_0013.jpg", u"IMG_0107.jpg"});
  const PatternVariants all = build_pattern_variants(model);
  // The first argument of variant_index chooses numbers as text, the second adds the extension.
  EXPECT_EQ(all.variants[variant_index(false, false)].pattern_text, u"IMG_#");
  EXPECT_EQ(all.variants[variant_index(false, true)].pattern_text, u"IMG_#.jpg");
  EXPECT_EQ(all.variants[variant_index(true, false)].pattern_text, u"IMG_0*0*");
  EXPECT_EQ(all.variants[variant_index(true, true)].pattern_text, u"IMG_0*0*.jpg");
  EXPECT_FALSE(all.extension_empty);
  EXPECT_TRUE(all.has_number);
}

TEST(PatternParts, FoldersOnlyUseWholeNamesForTheExtensionVariant) {
  FakeFolderReader reader;
  reader.add(u"C:\\", {folder(u"trip.2023"), folder(u"trip.2024")});
  RenameModel model;
  build_rename_model(model, {u"C:\\trip.2023", u"C:\\trip.2024"}, reader);
  const PatternVariants all = build_pattern_variants(model);
  const PatternVariant &stems = all.variants[0];
  const PatternVariant &whole = all.variants[1];
  // Cut at the period, both folder names leave the same stem, so this pattern has no marker. The
  // digits that differ lie in what was cut off, and only whole names show them as a number.
  EXPECT_EQ(stems.pattern_text, u"trip");
  EXPECT_EQ(whole.pattern_text, u"trip.#");
  EXPECT_TRUE(whole.extension_in_pattern);
  // The filter of either variant keeps every selected folder.
  for (const auto *variant : {&stems, &whole}) {
    apply_include_filter(model, include_filter_for(*variant));
    for (const auto &entry : model.selected)
      EXPECT_TRUE(entry->included)
          << std::string(variant->pattern_text.begin(), variant->pattern_text.end());
  }
}

TEST(PatternParts, FilterOfEveryVariantKeepsTheSelection) {
  RenameModel model;
  // The mix covers a "#" inside an extension and inside a stem, extensions that differ in letter
  // case only, and a name without an extension. Each could make a filter drop an entry its own
  // pattern came from.
  select_files(model,
               {u"x.c#", u"y.c#", u"notes 1.txt", u"notes 2.TXT", u"Track #1.mp3", u"README"});
  const PatternVariants all = build_pattern_variants(model);
  for (const auto &variant : all.variants) {
    apply_include_filter(model, include_filter_for(variant));
    for (const auto &entry : model.selected)
      EXPECT_TRUE(entry->included) << std::string(entry->name.begin(), entry->name.end());
  }
}

TEST(PatternParts, CarryTypedTextOnlyToAnEqualTextPart) {
  PatternVariant from = parse(u"IMG_#");  // numbers as numbers
  PatternVariant to = parse(u"IMG_0*0*"); // numbers as text
  set_typed_text(from.parts[0], u"Photo ");
  from.parts[1].renumber = true;
  from.parts[1].start = 5;
  carry_part_settings(to, from);
  EXPECT_EQ(to.parts[0].typed, u"IMG_0"); // another inferred text: nothing carried
  // Part 1 is a number in one variant and wild in the other, and the text before it differs, so
  // its settings stay behind too.
  EXPECT_FALSE(to.parts[1].renumber);

  PatternVariant back = parse(u"IMG_#");
  carry_part_settings(back, from);
  EXPECT_EQ(back.parts[0].typed, u"Photo ");
  EXPECT_TRUE(back.parts[1].renumber);
  EXPECT_EQ(back.parts[1].start, 5);
  EXPECT_TRUE(back.parts[2].keep_matched); // untouched empty part: only its flags
}

TEST(PatternParts, CarryToTheVariantWithTheExtension) {
  PatternVariant from = parse(u"a*b#c");
  from.parts[1].case_type = CaseType::UpperCase;
  from.parts[1].truncate = true;
  from.parts[3].leading_zeros = LeadingZeros::Remove;
  from.parts[3].minimum = 7;
  set_typed_text(from.parts[4], u"C");
  PatternVariant to = parse(u"a*b#c", u".*", PatternMode::StemsWithExtension);
  carry_part_settings(to, from);
  EXPECT_EQ(to.parts[1].case_type, CaseType::UpperCase);
  EXPECT_TRUE(to.parts[1].truncate);
  EXPECT_EQ(to.parts[3].leading_zeros, LeadingZeros::Remove);
  EXPECT_EQ(to.parts[3].minimum, 0); // minimums are not carried
  EXPECT_EQ(to.parts[4].typed, u"C");
  // The wild part that was truncated is the one at index 1. The extension part is wild as well but
  // has no counterpart in the source, so it keeps its defaults.
  EXPECT_FALSE(to.parts.back().truncate);
}

// Reset and Clear Text touch only the choices of their part's kind: a wild
// part keeps its find and replace, a number part its digit count and start,
// and the text parts have neither action.
TEST(PatternParts, ResetAndClearTextKeepWhatTheyDoNotOwn) {
  PatternVariant variant = parse(u"a*b#");
  PatternPart &wild = variant.parts[1];
  PatternPart &number = variant.parts[3];
  wild.find = u"x";
  wild.replace = u"y";
  wild.length = 5;
  number.renumber = true;
  number.start = 7;
  number.leading_zeros = LeadingZeros::MakeDigits;
  number.length = 3;
  EXPECT_TRUE(part_can_reset(number));
  // Find, replace and length have been changed, yet there is nothing to reset, because Reset does
  // not count these as its own.
  EXPECT_FALSE(part_can_reset(wild));

  clear_part_text(wild);
  // Clearing a wild part means truncating it to zero characters, while a number part has a
  // separate clear flag.
  EXPECT_TRUE(wild.truncate);
  EXPECT_EQ(wild.length, 0);
  EXPECT_FALSE(part_can_clear_text(wild));
  reset_part_settings(wild);
  EXPECT_FALSE(wild.truncate);
  EXPECT_EQ(wild.find, u"x");
  EXPECT_EQ(wild.replace, u"y");

  clear_part_text(number);
  EXPECT_TRUE(number.clear);
  EXPECT_EQ(number.leading_zeros, LeadingZeros::MakeDigits);
  reset_part_settings(number);
  EXPECT_FALSE(part_can_reset(number));
  // The digit count and start outlive the reset, so they are there again if the user turns the
  // options back on.
  EXPECT_EQ(number.length, 3);
  EXPECT_EQ(number.start, 7);

  PatternPart &text = variant.parts[0];
  const PatternPart before = text;
  reset_part_settings(text);
  clear_part_text(text);
  EXPECT_EQ(text, before);
  EXPECT_FALSE(part_can_reset(text) || part_can_clear_text(text));
}

TEST(PatternParts, AlignTextPartsSkipsWhatDiffers) {
  const PatternVariant from = parse(u"a*b*c*d");
  const PatternVariant to = parse(u"a*x*c*d");
  std::vector<std::size_t> map;
  EXPECT_EQ(align_text_parts(from.parts, to.parts, map), 3u);
  // The map has one slot for each part of the second list, holding the index of its partner in the
  // first. Here a, c and d pair up; x and the markers get no_part, even the marker between c and
  // d.
  EXPECT_EQ(map, (std::vector<std::size_t>{0, no_part, no_part, no_part, 4, no_part, 6}));
}

TEST(PatternParts, AlignTextPartsOfLongListsIsQuick) {
  std::u16string a, b;
  for (int i = 0; i < 120; ++i) {
    a += char16_t(u'a' + i % 26);
    a += u'*';
    // Since 7 and 26 have no common factor, this walks through all the letters in another order,
    // so the two lists offer many competing pairings.
    b += char16_t(u'a' + (i * 7) % 26);
    b += u'#';
  }
  const PatternVariant from = parse(a), to = parse(b);
  std::vector<std::size_t> map;
  align_text_parts(from.parts, to.parts, map);
  EXPECT_EQ(map.size(), to.parts.size());
}

} // namespace
