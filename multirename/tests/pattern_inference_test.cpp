/*
 * Checks how a list of file names is reduced to one pattern, where "#" stands for a run of digits,
 * "*" for text that differs and a backslash makes the next character literal. The table cases run
 * the whole inference through one helper; the tests after them call its steps directly on an
 * InferenceState whose names they fill in first. The last tests bound the search by time and by
 * the comparisons it takes from the state's budget, and check what comes back when that budget is
 * tiny.
 */
#include "multirename/pattern_inference.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace tessaly;

namespace {

// Each call starts from a fresh state, so neither the presence table nor a partly spent budget
// carries over from one case to the next.
std::u16string infer(std::vector<std::u16string> names, bool numbers = true) {
  InferenceState state;
  state.numbers = numbers;
  state.names = std::move(names);
  return infer_name_pattern(state);
}

struct InferenceCase {
  const char *title;
  std::vector<std::u16string> names;
  bool numbers;
  std::u16string pattern;
};

class Inference : public testing::TestWithParam<InferenceCase> {};

TEST_P(Inference, Of) {
  EXPECT_EQ(infer(GetParam().names, GetParam().numbers), GetParam().pattern);
}

// With numbers off, IMG_0012, IMG_0013 and IMG_0107 share IMG_0, and the rests 012, 013 and 107
// still share a 0, hence IMG_0*0*. With numbers on, the whole digit run becomes one "#", shared
// zeros included.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, Inference,
    testing::Values(
        InferenceCase{"numbered", {u"IMG_0012", u"IMG_0013", u"IMG_0107"}, true, u"IMG_#"},
        InferenceCase{
            "numbered_as_text", {u"IMG_0012", u"IMG_0013", u"IMG_0107"}, false, u"IMG_0*0*"},
        InferenceCase{"holiday",
                      {u"Holiday 1 - beach", u"Holiday 12 - hotel", u"Holiday 3 - old town"},
                      true,
                      u"Holiday # - *"},
        InferenceCase{"report", {u"A-report-x", u"B-report-yy"}, false, u"*-report-*"},
        InferenceCase{"numbers_in_the_middle", {u"a1x2b", u"c33x4d"}, true, u"*#x#*"},
        InferenceCase{"overlapping_suffix", {u"x12y", u"x345yy"}, true, u"x#y*"},
        InferenceCase{"suffix_as_text", {u"a12", u"b112"}, false, u"*12"},
        InferenceCase{"whole_run_becomes_a_marker", {u"IMG_0012", u"IMG_0013"}, true, u"IMG_#"},
        InferenceCase{"single_name", {u"report 2024"}, true, u"report 2024"},
        InferenceCase{"identical_names", {u"same", u"same", u"same"}, true, u"same"},
        InferenceCase{"no_names", {}, true, u""},
        InferenceCase{"literal_hash", {u"Track #1", u"Track #2"}, true, u"Track \\##"},
        InferenceCase{"literal_hash_as_text", {u"a#1", u"a#2"}, false, u"a\\#*"},
        InferenceCase{"nothing_in_common", {u"abc", u"xyz"}, true, u"*"},
        InferenceCase{"empty_first_name", {u"", u"abc"}, true, u"*"},
        InferenceCase{"prefix_is_whole_first_name", {u"abc", u"abcdef"}, true, u"abc*"},
        InferenceCase{"numbered_suffix", {u"a 7", u"bb 12"}, true, u"* #"},
        InferenceCase{
            "common_middle", {u"1 Alpha Beta x", u"2 Gamma Beta yy"}, false, u"* *a Beta *"},
        InferenceCase{"beyond_latin", {u"\u65e5\u672c-1", u"\u4e2d\u56fd-2"}, true, u"*-#"}),
    [](const auto &info) { return std::string(info.param.title); });

TEST(Inference, PrefixMarksTheRunWhereNamesDiffer) {
  InferenceState state;
  state.names = {u"Holiday 1 - beach", u"Holiday 12 - hotel"};
  bool all_match = false, has_marker = false;
  // The colon marks a digit run while the search is under way. Windows does not allow it in file
  // names, so it cannot be confused with a character of a name.
  EXPECT_EQ(common_prefix_pattern(state, all_match, has_marker), u"Holiday : - ");
  EXPECT_FALSE(all_match);
  EXPECT_TRUE(has_marker);
  state.names = {u"IMG_0012", u"IMG_0013", u"IMG_0107"};
  EXPECT_EQ(common_prefix_pattern(state, all_match, has_marker), u"IMG_:");
  EXPECT_TRUE(all_match);
}

TEST(Inference, SuffixAndItsMatchLength) {
  InferenceState state;
  state.names = {u"a-12.x", u"b-345.x"};
  bool has_marker = false;
  const std::u16string suffix = common_suffix_pattern(state, 0, has_marker);
  EXPECT_EQ(suffix, u"-:.x");
  EXPECT_TRUE(has_marker);
  // The suffix has four characters but covers six of the name, "-345.x", because its marker takes
  // all three digits.
  EXPECT_EQ(suffix_match_length(suffix, u"b-345.x"), 6u);
  EXPECT_EQ(suffix_match_length(u"", u"abc"), 0u);
  EXPECT_EQ(suffix_match_length(u":x", u"abx"), 1u); // no digit for the marker
}

TEST(Inference, MarkNumberRun) {
  std::u16string text = u"ab123cd";
  // Index 3 is the "2" in the middle of the run. The run is replaced from its first digit, and the
  // result is the index just after the marker, where a scan can go on.
  EXPECT_EQ(mark_number_run(text, 3), 3u);
  EXPECT_EQ(text, u"ab:cd");
  text = u"x9y";
  EXPECT_EQ(mark_number_run(text, 1), 2u);
  EXPECT_EQ(text, u"x:y");
}

TEST(Inference, PresenceTableAndReference) {
  InferenceState state;
  state.names = {u"a1x2b", u"c33x4d"};
  build_presence_table(state);
  EXPECT_TRUE(state.narrow);
  EXPECT_TRUE(state.digit_aware);
  EXPECT_EQ(state.presence[u'x'], 1);
  // No name contains a 7, but both contain digits, and a digit-aware table then counts each digit
  // as present in both.
  EXPECT_EQ(state.presence[u'7'], 1);
  EXPECT_EQ(state.presence[u'a'], 0);
  EXPECT_EQ(choose_reference_name(state, state.names), 0u);
  EXPECT_EQ(longest_common_text_by_numbers(state, state.names), u":x:");
  state.names = {u"one", u"two"};
  build_presence_table(state);
  EXPECT_FALSE(state.digit_aware);
}

TEST(Inference, FindWithMarkers) {
  const TextFit fit = find_with_markers(u":x:", u"c33x4d");
  EXPECT_EQ(fit.start, 1u);
  // The end is exclusive: characters 1 to 4, "33x4", are the ones covered.
  EXPECT_EQ(fit.end, 5u);
  EXPECT_EQ(find_with_markers(u":x", u"abc").start, std::u16string_view::npos);
}

// Names of alternating digits and letters, as long as names get: the
// numbered search must neither explode nor lose the names' fit.
std::vector<std::u16string> alternating_names(std::size_t count, std::size_t length) {
  std::vector<std::u16string> names;
  // The fixed seed gives the same names on each run, so a failure can be repeated.
  std::uint32_t seed = 12345;
  for (std::size_t n = 0; n < count; ++n) {
    std::u16string name;
    for (std::size_t i = 0; i < length; ++i) {
      seed = seed * 1103515245 + 12345;
      // The low bits of such a generator repeat after short periods, so the value is taken from
      // higher ones.
      const unsigned r = (seed >> 16) % 26;
      // Digits at even and letters at odd positions keep each digit run one character long, which
      // yields as many markers as the length allows.
      name += i % 2 ? char16_t(u'a' + r) : char16_t(u'0' + r % 10);
    }
    names.push_back(name);
  }
  return names;
}

TEST(Inference, AlternatingDigitsAndLettersStayBounded) {
  for (bool numbers : {true, false}) {
    InferenceState state;
    state.numbers = numbers;
    state.names = alternating_names(200, 255);
    const auto start = std::chrono::steady_clock::now();
    const std::u16string pattern = infer_name_pattern(state);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(pattern.empty());
    // Generous: the budget stops the search long before this on any machine.
    EXPECT_LT(took, std::chrono::seconds(20));
  }
}

TEST(Inference, MarkedCopiesAreTriedOncePerMiddle) {
  // Long runs of digits against other digits and few letters: every start
  // position offers a marked copy. Without a budget the count of comparisons
  // still stays small, since a copy already tried is not tried again.
  InferenceState state;
  // The largest value stands for no limit. The search counts the budget down, so the difference
  // from this start is the number of comparisons made.
  state.budget = std::uint64_t(-1);
  std::uint32_t seed = 5;
  for (int n = 0; n < 5; ++n) {
    std::u16string name;
    for (int i = 0; i < 120; ++i) {
      seed = seed * 1103515245u + 12345u;
      name += i % 2 ? char16_t(u'a' + (seed >> 16) % 3) : char16_t(u'0' + (seed >> 16) % 10);
    }
    state.names.push_back(name);
  }
  EXPECT_FALSE(infer_name_pattern(state).empty());
  EXPECT_LT(std::uint64_t(-1) - state.budget, 50'000'000u);
}

TEST(Inference, SpentBudgetKeepsAPatternThatFitsTheNames) {
  InferenceState state;
  state.names = {u"x1a2b3c", u"y1a2b3d", u"z9a8b7e"};
  state.budget = 10;
  const std::u16string pattern = infer_name_pattern(state);
  // The names share a and b between digits, but ten comparisons do not get that far. The result is
  // then a less exact pattern that still fits, not an empty one.
  EXPECT_EQ(pattern, u"*");
}

} // namespace
