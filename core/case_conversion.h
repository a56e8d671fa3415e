// The eleven letter-case conversions shared by the name, path and property
// parts, the item model and the multi-rename library.
//
// Letters are mapped one UTF-16 code unit at a time through our own Unicode
// table (core/unicode_tables.h), never the C runtime's towupper/towlower:
// those change only ASCII in the C locale and classify differently between C
// runtimes. A mapping never changes the length of a text.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

enum class CaseType : std::int32_t {
  Unchanged = 0,
  UpperCase = 1,
  LowerCase = 2,
  TitleCase = 3,
  SentenceCase = 4,
  CamelCase = 5,
  PascalCase = 6,
  SnakeCase = 7,
  SnakeCaseUpper = 8,
  KebabCase = 9,
  KebabCaseUpper = 10,
};

struct CaseTypeName {
  CaseType value;
  const char *name; // UTF-8
};

// The {value, name} rows in value order.
std::span<const CaseTypeName> case_type_table();

// Exact (case-sensitive) match; an unknown or empty name gives Unchanged.
CaseType case_type_from_string(const std::string &name);
// A value no row holds gives "Unchanged".
std::string case_type_to_string(CaseType type);

class CaseConverter {
public:
  explicit CaseConverter(CaseType type = CaseType::Unchanged) : type_(type) {}

  CaseType type() const { return type_; }

  std::u16string convert(const std::u16string &text) const;
  // Replaces the text by its conversion; Unchanged leaves it untouched.
  void apply(std::u16string &text) const;

private:
  CaseType type_;
};

// Word splitting behind the camel, Pascal, snake and kebab conversions.
std::vector<std::u16string> split_words(const std::u16string &text);
bool is_word_char(char16_t unit);
// First letter upper case, every other unit lower case.
std::u16string capitalize_word(const std::u16string &word);
std::u16string to_upper(const std::u16string &text);
std::u16string to_lower(const std::u16string &text);
std::u16string join_words(const std::vector<std::u16string> &words,
                          const std::u16string &separator);

// Words kept lower case inside a title ("a", "the", "of", ...). One set per
// process, read-only once built.
const std::unordered_set<std::u16string> &title_small_words();
