// Item filters: extension lists, wildcards, regular expressions, validity
// and the JSON form.
#include "core/item_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Mode = ItemFilter::FilterMode;
using Action = ItemFilter::FilterAction;

// One row of the matching table: a filter made from mode and pattern, names it must match and
// names it must not. The name field becomes the suffix of the generated test's name, so it has to
// be unique among the rows and made of plain letters and digits, or GoogleTest refuses to register
// the suite.
struct MatchCase {
  const char *name;
  Mode mode;
  std::u16string pattern;
  std::vector<std::u16string> matching;
  std::vector<std::u16string> not_matching;
};

// Adds nothing to the GoogleTest base; it exists so that the rows below can be bound to the test
// by suite name.
class Matching : public testing::TestWithParam<MatchCase> {};

// Asks matches(), which answers for the pattern alone; how the action turns that answer round is
// checked through passes() further down. One filter serves all names of a row, so a name is also
// tried after the filter has already handled others.
TEST_P(Matching, MatchesExactlyTheExpectedNames) {
  const MatchCase &c = GetParam();
  const ItemFilter filter(c.mode, Action::Include, c.pattern);
  for (const std::u16string &name : c.matching)
    EXPECT_TRUE(filter.matches(name));
  for (const std::u16string &name : c.not_matching)
    EXPECT_FALSE(filter.matches(name));
}

// Some rows need a second look. For archive.tar.gz only the text after the last dot counts, so the
// entry gz matches it, while tar and tar.gz do nothing for archive.tar.bz2. A name that is all
// extension (.jpg) matches, but jpg without a dot has no extension. For *ab on abab, the first ab
// leaves two characters over, so the star has to grow to cover them; aba fails because a wildcard
// must cover the whole name. A regular expression, by contrast, may match anywhere unless it is
// anchored.
INSTANTIATE_TEST_SUITE_P(
    Cases, Matching,
    testing::Values(
        MatchCase{"Extension",
                  Mode::Extensions,
                  u"jpg",
                  {u"photo.JPG", u".jpg", u"a.b.jpg"},
                  {u"photo.jpeg", u"jpg", u"jpg.png"}},
        MatchCase{"OnlyLastExtension",
                  Mode::Extensions,
                  u"gz; tar.gz; tar",
                  {u"archive.tar.gz"},
                  {u"archive.tar.bz2"}},
        MatchCase{"ExtensionsWithDots",
                  Mode::Extensions,
                  u"jpg; .png ;;.TXT",
                  {u"a.png", u"b.txt", u"c.jpg"},
                  {u"d.gif"}},
        MatchCase{"NonAsciiExtension",
                  Mode::Extensions,
                  u"\u00C9T\u00C9",
                  {u"x.\u00E9t\u00E9", u"x.\u00C9T\u00C9"},
                  {u"x.ete"}},
        MatchCase{"WildcardSuffix",
                  Mode::Wildcard,
                  u"*.txt",
                  {u"notes.txt", u"NOTES.TXT", u".txt"},
                  {u"notes.txt.bak", u"txt"}},
        MatchCase{"WildcardStar", Mode::Wildcard, u"*", {u"a", u"anything.at.all"}, {}},
        MatchCase{"WildcardStars",
                  Mode::Wildcard,
                  u"a*b*c",
                  {u"abc", u"aXbYc", u"abbbc"},
                  {u"acb", u"ab", u"abcd"}},
        MatchCase{
            "WildcardQuestion", Mode::Wildcard, u"a?c", {u"abc", u"A\u00E9C"}, {u"ac", u"abbc"}},
        MatchCase{"WildcardBacktracks", Mode::Wildcard, u"*ab", {u"aab", u"abab"}, {u"aba"}},
        MatchCase{"WildcardBracketIsLiteral", Mode::Wildcard, u"[a].txt", {u"[A].TXT"}, {u"a.txt"}},
        MatchCase{"WildcardFoldsNonAscii",
                  Mode::Wildcard,
                  u"\u00C9cole*",
                  {u"\u00E9cole.txt"},
                  {u"ecole.txt"}},
        MatchCase{
            "RegexIgnoresCase", Mode::Regex, u"^IMG_\\d+", {u"img_0012.jpg"}, {u"my_IMG_1.jpg"}},
        MatchCase{
            "RegexSearchesAnywhere", Mode::Regex, u"\\d{4}", {u"x2024y", u"1234"}, {u"12-34"}},
        MatchCase{
            "RegexFoldsNonAscii", Mode::Regex, u"\u00C9T\u00C9$", {u"l'\u00E9t\u00E9"}, {u"ete"}},
        MatchCase{"InvalidRegex", Mode::Regex, u"(", {}, {u"(", u"a", u""}},
        MatchCase{"UnknownMode", static_cast<Mode>(7), u"x", {}, {u"x"}}),
    [](const testing::TestParamInfo<MatchCase> &info) { return info.param.name; });

// The empty pattern is a special case, not a pattern that matches everything. If it followed the
// usual rule, Exclude would reject each name it matches and an unset filter would hide all items;
// here passes() stays true under both actions.
TEST(ItemFilter, EmptyPatternMatchesEverythingUnderBothActions) {
  for (Mode mode : {Mode::Extensions, Mode::Wildcard, Mode::Regex}) {
    for (Action action : {Action::Include, Action::Exclude}) {
      const ItemFilter filter(mode, action, u"");
      EXPECT_TRUE(filter.is_empty());
      EXPECT_TRUE(filter.is_valid());
      EXPECT_TRUE(filter.matches(u"anything"));
      EXPECT_TRUE(filter.passes(u"anything"));
    }
  }
}

// For a non-empty pattern, passes() is the answer of matches() under Include and its opposite
// under Exclude: a.txt against *.txt is kept by the first filter and dropped by the second.
TEST(ItemFilter, PassesFollowsTheAction) {
  const ItemFilter include(Mode::Wildcard, Action::Include, u"*.txt");
  const ItemFilter exclude(Mode::Wildcard, Action::Exclude, u"*.txt");
  EXPECT_TRUE(include.passes(u"a.txt"));
  EXPECT_FALSE(include.passes(u"a.doc"));
  EXPECT_FALSE(exclude.passes(u"a.txt"));
  EXPECT_TRUE(exclude.passes(u"a.doc"));
  // A regex that does not compile matches nothing: include keeps nothing,
  // exclude keeps everything, and nothing throws.
  const ItemFilter bad_include(Mode::Regex, Action::Include, u"(");
  const ItemFilter bad_exclude(Mode::Regex, Action::Exclude, u"(");
  // The name "(" is the same text as the broken pattern, so this also rules out falling back to a
  // literal comparison.
  for (const std::u16string name : {u"a", u"(", u"b.txt"}) {
    EXPECT_FALSE(bad_include.passes(name));
    EXPECT_TRUE(bad_exclude.passes(name));
  }
}

// The list is split at semicolons, then each piece loses its surrounding blanks and its leading
// dot, and empty pieces are dropped. So " .png " gives png, the gap in ";;" gives nothing, and ".
// gif" gives gif because the blank behind the dot goes too. The order of the entries is kept.
TEST(ItemFilter, ParsesTheExtensionList) {
  const ItemFilter filter(Mode::Extensions, Action::Include, u"JPG; .png ;;txt;. gif;");
  EXPECT_EQ(filter.pattern(), u"jpg; .png ;;txt;. gif;"); // lower-cased, kept otherwise
  EXPECT_EQ(filter.extensions(), (std::vector<std::u16string>{u"jpg", u"png", u"txt", u"gif"}));
  // Blanks and separators alone leave no entries, although the pattern itself is not empty.
  EXPECT_TRUE(ItemFilter(Mode::Extensions, Action::Include, u" ; ;").extensions().empty());
}

// The filter keeps state worked out from the pattern: the extension list and the compiled
// expression. Each setter has to renew it, so the steps build on one another and their order
// matters.
TEST(ItemFilter, SettersRebuildDerivedState) {
  ItemFilter filter(Mode::Regex, Action::Include, u"^a");
  EXPECT_TRUE(filter.matches(u"abc"));
  filter.set_pattern(u"^b"); // the compiled expression must not be reused
  EXPECT_FALSE(filter.matches(u"abc"));
  EXPECT_TRUE(filter.matches(u"bcd"));
  // Changing the mode reads the present pattern anew, so ^b, typed as an expression, becomes a
  // one-entry extension list.
  filter.set_mode(Mode::Extensions);
  EXPECT_EQ(filter.extensions(), std::vector<std::u16string>{u"^b"});
  filter.set_pattern(u"TXT");
  EXPECT_EQ(filter.pattern(), u"txt");
  EXPECT_TRUE(filter.matches(u"a.txt"));
  // The pattern is now txt, lower-cased when it was set in extension mode. It still finds TXT
  // because expressions ignore case.
  filter.set_mode(Mode::Regex);
  EXPECT_TRUE(filter.matches(u"TXT"));

  // A copy made after compilation matches on its own.
  ItemFilter copy = filter;
  // The copy must hold its own pattern and compiled expression; if it shared them with the
  // original, this change would make it stop matching a.txt.
  filter.set_pattern(u"zzz");
  EXPECT_TRUE(copy.matches(u"a.txt"));
}

// Lower-casing the stored pattern on a mode change would do damage here: \D (not a digit) would
// turn into \d (a digit), and after the return to Regex abc would fail where it should match. Only
// the derived extension list is lower-cased; the pattern is lower-cased when it is set in
// extension mode, not when the mode changes.
TEST(ItemFilter, ModeChangesKeepThePatternAsTyped) {
  ItemFilter filter(Mode::Regex, Action::Include, u"^\\D+$");
  filter.set_mode(Mode::Extensions);
  EXPECT_EQ(filter.pattern(), u"^\\D+$");
  EXPECT_EQ(filter.extensions(), std::vector<std::u16string>{u"^\\d+$"});
  filter.set_mode(Mode::Regex);
  EXPECT_EQ(filter.pattern(), u"^\\D+$");
  EXPECT_TRUE(filter.matches(u"abc"));
  EXPECT_FALSE(filter.matches(u"abc1"));
}

// Patterns whose backtracking is exponential give up at the engine's bound:
// no match, and (the expression being known to run away) no second attempt.
TEST(ItemFilter, RunawayRegexGivesNoMatchInsteadOfHanging) {
  // The closing "!" makes the match fail at the very end, which forces the engine to try other
  // splits. For ^(a+)+$ a run of 28 letters can be cut into groups in 2^27 ways, about 134
  // million.
  const std::u16string runaway_name = std::u16string(28, u'a') + u"!";
  for (const std::u16string pattern : {u"^(a+)+$", u"(a|aa)+$", u"^(a*)*b"}) {
    // The filter is made once, outside the repeat loop, because what it learns from the first
    // runaway search must carry over to the next 49. A new filter in each round would run up to
    // the engine's bound every time. The pattern still counts as valid, since running away is not
    // a compile error.
    const ItemFilter filter(Mode::Regex, Action::Include, pattern);
    EXPECT_TRUE(filter.is_valid());
    for (int i = 0; i < 50; ++i)
      EXPECT_FALSE(filter.matches(runaway_name)) << std::string(pattern.begin(), pattern.end());
  }
  // A name the expression handles at once still matches before any runaway.
  EXPECT_TRUE(ItemFilter(Mode::Regex, Action::Include, u"^(a+)+$").matches(u"aaa"));
  // A very long name is searched without recursion per character.
  EXPECT_TRUE(ItemFilter(Mode::Regex, Action::Include, u"(?:a|b)*c$")
                  .matches(std::u16string(200000, u'a') + u"c"));
}

TEST(ItemFilter, PatternsOfTheFormerEngineCompileTheSame) {
  struct Case {
    std::u16string pattern, name;
    bool match;
  } cases[] = {
      {u"\\.(jpe?g|png)$", u"A.JPEG", true},
      {u"^[a-z]+\\d*$", u"Abc12", true},
      {u"^[^.]+$", u"noext", true},
      {u"^[^.]+$", u"a.b", false},
      {u"\\bdraft\\b", u"my Draft.doc", true},
      {u"(?=.*x)y", u"yx", true},
      {u"^.{3}$", u"abc", true},
      {u"[[:digit:]]{2}", u"a12", true},
      {u"\\u00e9", u"\u00C9", true},
      {u"^a|b$", u"xb", true},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(ItemFilter(Mode::Regex, Action::Include, c.pattern).matches(c.name), c.match)
        << std::string(c.pattern.begin(), c.pattern.end());
  }
}

// A pattern that can run away compiles, and so does the empty one; neither gives an error. The
// four bad patterns are an open group, an open bracket, a range whose minimum exceeds its maximum,
// and a star with nothing to repeat.
TEST(ItemFilter, RegexCompileErrorDescribesOnlyCompileErrors) {
  EXPECT_EQ(regex_compile_error(u"^(a+)+$"), std::nullopt);
  EXPECT_EQ(regex_compile_error(u""), std::nullopt);
  for (const std::u16string pattern : {u"(", u"[a", u"a{2,1}", u"*"}) {
    const auto error = regex_compile_error(pattern);
    ASSERT_TRUE(error.has_value());
    // rfind with position 0 can only match at the start, so this is a prefix check.
    EXPECT_EQ(error->rfind("Invalid regex: ", 0), 0u) << *error;
    // After the first ": " stands the engine's whole description.
    EXPECT_GT(error->find("The error occurred"), error->find(": ")) << *error;
  }
}

// What makes a pattern invalid depends on the mode. Extension lists refuse path separators,
// wildcards and control characters such as a tab; wildcard patterns allow * and ? but refuse
// characters like : and |; expressions have to compile. A mode outside the enum sets no rule, so
// even a lone backslash is valid there.
TEST(ItemFilter, Validity) {
  struct Case {
    Mode mode;
    std::u16string pattern;
    bool valid;
  } cases[] = {
      {Mode::Extensions, u"jpg; png", true},
      {Mode::Extensions, u"a/b", false},
      {Mode::Extensions, u"a*", false},
      {Mode::Extensions, u"a?", false},
      {Mode::Extensions, u"a\tb", false},
      {Mode::Wildcard, u"a*?", true},
      {Mode::Wildcard, u"a:b", false},
      {Mode::Wildcard, u"a|b", false},
      {Mode::Wildcard, u"x.; y", true},
      {Mode::Regex, u"^a(b|c)$", true},
      {Mode::Regex, u"(", false},
      {Mode::Regex, u"[a", false},
      {static_cast<Mode>(9), u"\\", true},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(ItemFilter(c.mode, Action::Include, c.pattern).is_valid(), c.valid);
  }
}

// Equality compares the stored pattern, not the names it would match. Extension patterns are
// lower-cased when set, so JPG equals jpg; wildcard patterns keep their case and differ, although
// both would match the same names.
TEST(ItemFilter, Equality) {
  EXPECT_EQ(ItemFilter(Mode::Extensions, Action::Include, u"JPG"),
            ItemFilter(Mode::Extensions, Action::Include, u"jpg"));
  EXPECT_FALSE(ItemFilter(Mode::Wildcard, Action::Include, u"JPG") ==
               ItemFilter(Mode::Wildcard, Action::Include, u"jpg"));
  EXPECT_FALSE(ItemFilter(Mode::Wildcard, Action::Include, u"x") ==
               ItemFilter(Mode::Wildcard, Action::Exclude, u"x"));
  EXPECT_FALSE(ItemFilter(Mode::Wildcard, Action::Include, u"x") ==
               ItemFilter(Mode::Regex, Action::Include, u"x"));
}

TEST(ItemFilter, JsonRoundTrip) {
  // In the expected text below, each \xA9 is followed by t or a quote, which ends the escape. A
  // hex digit in that place would be read as part of the escape, so split the literal there if the
  // pattern changes.
  const ItemFilter filter(Mode::Regex, Action::Exclude, u"^\u00E9t\u00E9");
  const boost::json::object json = filter.to_json();
  // Members in this order; the pattern as UTF-8.
  EXPECT_EQ(boost::json::serialize(json),
            "{\"filterMode\":\"regex\",\"filterAction\":\"exclude\",\"filterPattern\":"
            "\"^\xC3\xA9t\xC3\xA9\"}");
  EXPECT_EQ(ItemFilter(json), filter);
}

// Absent members and unknown names fall back to the defaults, while a member of the wrong JSON
// type throws.
TEST(ItemFilter, JsonReading) {
  // The braces matter: with parentheses this line would declare a function instead of a filter.
  const ItemFilter from_empty{boost::json::object()};
  EXPECT_EQ(from_empty, ItemFilter());
  EXPECT_EQ(from_empty.mode(), Mode::Extensions);
  EXPECT_EQ(from_empty.action(), Action::Include);

  // Names are compared exactly: "Regex" is not a mode name.
  const ItemFilter capital(
      boost::json::parse(R"({"filterMode":"Regex","filterAction":"Exclude","filterPattern":"X"})")
          .as_object());
  EXPECT_EQ(capital.mode(), Mode::Extensions);
  EXPECT_EQ(capital.action(), Action::Include);
  // The mode fell back to Extensions, so the pattern X was lower-cased and parsed as an extension
  // list.
  EXPECT_EQ(capital.extensions(), std::vector<std::u16string>{u"x"});

  EXPECT_ANY_THROW(ItemFilter(boost::json::parse(R"({"filterPattern":3})").as_object()));
  EXPECT_ANY_THROW(ItemFilter(boost::json::parse(R"({"filterMode":null})").as_object()));
}

// Values outside the enums get the name of the default, the same default that an unknown mode name
// reads as, so writing such a value never yields a name that cannot be read back.
TEST(ItemFilter, Names) {
  EXPECT_EQ(ItemFilter::mode_name(Mode::Wildcard), "wildcard");
  EXPECT_EQ(ItemFilter::mode_name(static_cast<Mode>(5)), "extensions");
  EXPECT_EQ(ItemFilter::mode_from_name("regex"), Mode::Regex);
  EXPECT_EQ(ItemFilter::mode_from_name(""), Mode::Extensions);
  EXPECT_EQ(ItemFilter::action_name(static_cast<Action>(5)), "include");
  EXPECT_EQ(ItemFilter::action_from_name("exclude"), Action::Exclude);
}

} // namespace
