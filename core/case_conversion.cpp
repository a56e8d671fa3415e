// The eleven letter-case conversions, mapped through our own Unicode table.
#include "core/case_conversion.h"

#include <array>
#include <iterator>

#include "core/unicode_tables.h"

namespace {

// Converts text between letter cases and maps the case values to and from their names.
// CaseConverter::convert takes one of three routes: upper and lower case map every unit in place,
// title and sentence case walk the text once, and the camel, Pascal, snake and kebab forms split
// it into words, map each word and join them again. The first two routes keep separators where
// they stand; the third drops them, so its result can differ in length from the input. The shared
// data, these rows and the small-word set, is only read.
const std::array<CaseTypeName, 11> case_type_rows = {{
    {CaseType::Unchanged, "Unchanged"},
    {CaseType::UpperCase, "UpperCase"},
    {CaseType::LowerCase, "LowerCase"},
    {CaseType::TitleCase, "TitleCase"},
    {CaseType::SentenceCase, "SentenceCase"},
    {CaseType::CamelCase, "CamelCase"},
    {CaseType::PascalCase, "PascalCase"},
    {CaseType::SnakeCase, "SnakeCase"},
    {CaseType::SnakeCaseUpper, "SnakeCaseUpper"},
    {CaseType::KebabCase, "KebabCase"},
    {CaseType::KebabCaseUpper, "KebabCaseUpper"},
}};

template <typename Map> std::u16string map_units(const std::u16string &text, Map map) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t unit : text)
    out.push_back(map(unit));
  return out;
}

// Each run of letters is a word; other units are copied as they are. Small words stay lower case
// unless they come first or last: "the end of the" gives "The End of The".
std::u16string title_case(const std::u16string &text) {
  const auto &small_words = title_small_words();
  const std::size_t n = text.size();
  // The last word is the one that holds the text's last letter; finding that
  // letter once keeps the walk linear instead of rescanning the rest per word.
  std::size_t last_letter = n;
  for (std::size_t i = n; i-- > 0;) {
    if (unicode::is_alpha(text[i])) {
      last_letter = i;
      break;
    }
  }
  std::u16string out;
  out.reserve(n);
  bool first_word = true;
  std::size_t pos = 0;
  while (pos < n) {
    if (!unicode::is_alpha(text[pos])) {
      out.push_back(text[pos++]);
      continue;
    }
    std::size_t end = pos;
    while (end < n && unicode::is_alpha(text[end]))
      ++end;
    // Words before the last one end at or before last_letter, so this holds only for the word that
    // contains it. A text without letters never gets here.
    const bool last_word = last_letter < end;
    const std::u16string word = text.substr(pos, end - pos);
    std::u16string lower;
    // For the first and last word lower stays empty, which skips the small-word lookup below and
    // leads straight to capitalizing.
    if (!first_word && !last_word) lower = to_lower(word);
    if (!lower.empty() && small_words.count(lower) != 0)
      out += lower;
    else
      out += capitalize_word(word);
    first_word = false;
    pos = end;
  }
  return out;
}

std::u16string sentence_case(const std::u16string &text) {
  std::u16string out;
  out.reserve(text.size());
  // Starts true so that the first letter counts as a sentence start. Once set, the flag outlasts
  // spaces and other non-letters until a letter uses it: "hELLO. yes" gives "Hello. Yes".
  bool capitalize_next = true;
  for (char16_t unit : text) {
    if (unicode::is_alpha(unit)) {
      out.push_back(capitalize_next ? unicode::to_upper(unit) : unicode::to_lower(unit));
      capitalize_next = false;
    } else {
      out.push_back(unit);
      if (unit == u'.' || unit == u'!' || unit == u'?') capitalize_next = true;
    }
  }
  return out;
}

// The map also receives the word's index, which lets camel case treat the first word differently
// from the rest.
template <typename WordMap>
std::u16string join_mapped(const std::u16string &text, const std::u16string &separator,
                           WordMap map) {
  std::vector<std::u16string> words = split_words(text);
  for (std::size_t i = 0; i < words.size(); ++i)
    words[i] = map(i, words[i]);
  return join_words(words, separator);
}

} // namespace

std::span<const CaseTypeName> case_type_table() {
  return case_type_rows;
}

// An unknown name is not reported: the caller gets a value that makes a converter leave text
// alone.
CaseType case_type_from_string(const std::string &name) {
  for (const CaseTypeName &row : case_type_rows) {
    if (name == row.name) return row.value;
  }
  return CaseType::Unchanged;
}

std::string case_type_to_string(CaseType type) {
  for (const CaseTypeName &row : case_type_rows) {
    if (row.value == type) return row.name;
  }
  return "Unchanged";
}

std::u16string CaseConverter::convert(const std::u16string &text) const {
  const auto lower = [](std::size_t, const std::u16string &w) { return to_lower(w); };
  const auto upper = [](std::size_t, const std::u16string &w) { return to_upper(w); };
  const auto capital = [](std::size_t, const std::u16string &w) { return capitalize_word(w); };
  switch (type_) {
  case CaseType::UpperCase:
    return to_upper(text);
  case CaseType::LowerCase:
    return to_lower(text);
  case CaseType::TitleCase:
    return title_case(text);
  case CaseType::SentenceCase:
    return sentence_case(text);
  case CaseType::CamelCase:
    // "hello big-world" splits into three words and gives "helloBigWorld".
    return join_mapped(text, u"", [](std::size_t i, const std::u16string &w) {
      return i == 0 ? to_lower(w) : capitalize_word(w);
    });
  case CaseType::PascalCase:
    return join_mapped(text, u"", capital);
  case CaseType::SnakeCase:
    return join_mapped(text, u"_", lower);
  case CaseType::SnakeCaseUpper:
    return join_mapped(text, u"_", upper);
  case CaseType::KebabCase:
    return join_mapped(text, u"-", lower);
  case CaseType::KebabCaseUpper:
    return join_mapped(text, u"-", upper);
  // Covers Unchanged and also a number cast to CaseType that no case names.
  default:
    return text;
  }
}

// The early return spares a copy of the text when nothing would change.
void CaseConverter::apply(std::u16string &text) const {
  if (type_ == CaseType::Unchanged) return;
  text = convert(text);
}

// Units from 0x80 up always belong to a word, so accented letters and surrogate halves never split
// one. Below that, only letters and digits do; spaces, hyphens and underscores separate.
bool is_word_char(char16_t unit) {
  return unit >= 0x80 || unicode::is_alnum(unit);
}

// Words end at separators, which are dropped, and at changes of case or after digits inside a run.
// "XMLParser2Go" gives "XML", "Parser2", "Go". Empty words are never stored, so repeated
// separators add nothing.
std::vector<std::u16string> split_words(const std::u16string &text) {
  std::vector<std::u16string> words;
  std::u16string current;
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t unit = text[i];
    if (!is_word_char(unit)) {
      if (!current.empty()) words.push_back(std::move(current));
      // A moved-from string has unspecified contents; clearing it makes the next word start empty.
      current.clear();
      continue;
    }
    if (!current.empty()) {
      const char16_t previous = current.back();
      const bool lower_to_upper = unicode::is_lower(previous) && unicode::is_upper(unit);
      // Looks one unit ahead so that the last capital of a run starts the next word: in
      // "XMLParser" the break falls before "P". Capitals at the end of the text, as in "PDF", stay
      // together.
      const bool end_of_capitals = unicode::is_upper(previous) && unicode::is_upper(unit) &&
                                   i + 1 < n && unicode::is_lower(text[i + 1]);
      // Digits stay with the letters before them and break only from what follows: "v2beta" gives
      // "v2" and "beta".
      const bool after_digits = unicode::is_digit(previous) && !unicode::is_digit(unit);
      if (lower_to_upper || end_of_capitals || after_digits) {
        words.push_back(std::move(current));
        current.clear();
      }
    }
    current.push_back(unit);
  }
  if (!current.empty()) words.push_back(std::move(current));
  return words;
}

std::u16string capitalize_word(const std::u16string &word) {
  std::u16string out;
  out.reserve(word.size());
  bool capitalized = false;
  for (char16_t unit : word) {
    // Waits for the first letter, not the first unit, so a word that opens with a non-letter still
    // gets its capital.
    if (!capitalized && unicode::is_alpha(unit)) {
      out.push_back(unicode::to_upper(unit));
      capitalized = true;
    } else {
      out.push_back(unicode::to_lower(unit));
    }
  }
  return out;
}

std::u16string to_upper(const std::u16string &text) {
  return map_units(text, unicode::to_upper);
}

std::u16string to_lower(const std::u16string &text) {
  return map_units(text, unicode::to_lower);
}

std::u16string join_words(const std::vector<std::u16string> &words,
                          const std::u16string &separator) {
  std::u16string out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i != 0) out += separator;
    out += words[i];
  }
  return out;
}

// The entries are lower case and the lookup is exact, so a word must be lowered before it is
// looked up, as title_case does.
const std::unordered_set<std::u16string> &title_small_words() {
  static const std::unordered_set<std::u16string> words = {
      u"a",  u"an", u"the", u"and", u"but", u"or", u"nor", u"for", u"yet", u"so",  u"at",
      u"by", u"in", u"of",  u"on",  u"to",  u"up", u"as",  u"if",  u"off", u"per", u"via"};
  return words;
}
