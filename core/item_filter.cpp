// File and folder filters: extension lists, wildcards and regular expressions.
#include "core/item_filter.h"

#include "core/case_conversion.h"
#include "core/number_text.h"
#include "core/text_conversion.h"
#include "core/unicode_tables.h"

#include <boost/regex.hpp>

#include <algorithm>
#include <atomic>
#include <stdexcept>

namespace {

// Regex traits whose case-insensitive matching folds through our own Unicode
// table, so that both builds (and any C runtime) fold the same letters. The
// locale-based traits are the base in both builds, so character classes are
// those of the C locale everywhere.
struct FoldingRegexTraits : boost::cpp_regex_traits<wchar_t> {
  // Units above the BMP only occur where wchar_t is 32 bits; they have no
  // one-unit mapping.
  static wchar_t map(wchar_t c, char16_t (*mapping)(char16_t)) {
    const auto value = static_cast<std::uint32_t>(c);
    if (value > 0xFFFFu) return c;
    return static_cast<wchar_t>(mapping(static_cast<char16_t>(value)));
  }
  // The engine calls these by name on its traits type, so each one that
  // folds letters is given here.
  wchar_t translate(wchar_t c) const { return c; }
  wchar_t translate(wchar_t c, bool icase) const { return icase ? tolower(c) : c; }
  wchar_t translate_nocase(wchar_t c) const { return tolower(c); }
  wchar_t tolower(wchar_t c) const { return map(c, unicode::to_lower); }
  wchar_t toupper(wchar_t c) const { return map(c, unicode::to_upper); }
};

using Expression = boost::basic_regex<wchar_t, FoldingRegexTraits>;

// ECMAScript's "^" and "$" hold only at the ends of the name, never at a line
// break inside it.
constexpr auto syntax =
    boost::regex_constants::perl | boost::regex_constants::icase | boost::regex_constants::no_mod_m;

// Each UTF-16 code unit becomes one wchar_t in both builds, so an expression
// sees the same units on Windows (16-bit wchar_t) and elsewhere.
std::wstring to_regex_text(std::u16string_view text) {
  return std::wstring(text.begin(), text.end());
}

// The pattern in the engine's Perl syntax. ECMAScript's "\uXXXX" is a code
// unit, where Perl reads "\u" as a class: it becomes "\x{XXXX}". Every other
// escape means the same in both.
std::wstring to_perl_syntax(const std::u16string &pattern) {
  std::wstring perl;
  perl.reserve(pattern.size());
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char16_t c = pattern[i];
    if (c != u'\\' || i + 1 == pattern.size()) {
      perl.push_back(static_cast<wchar_t>(c));
      continue;
    }
    if (pattern[i + 1] == u'u' && i + 6 <= pattern.size() &&
        std::all_of(pattern.begin() + static_cast<std::ptrdiff_t>(i + 2),
                    pattern.begin() + static_cast<std::ptrdiff_t>(i + 6), is_ascii_hex_digit)) {
      perl += L"\\x{";
      perl.append(pattern.begin() + static_cast<std::ptrdiff_t>(i + 2),
                  pattern.begin() + static_cast<std::ptrdiff_t>(i + 6));
      perl.push_back(L'}');
      i += 5;
      continue;
    }
    perl.push_back(L'\\');
    perl.push_back(static_cast<wchar_t>(pattern[++i]));
  }
  return perl;
}

} // namespace

// A compiled filter expression and whether a match ever exceeded the engine's
// complexity bound; such an expression is not tried again.
struct FilterRegex {
  explicit FilterRegex(const std::u16string &pattern)
      : expression(to_perl_syntax(pattern), syntax) {}
  Expression expression;
  std::atomic<bool> runaway{false};
};

namespace {

std::shared_ptr<FilterRegex> compile(const std::u16string &pattern) {
  try {
    return std::make_shared<FilterRegex>(pattern);
  } catch (const boost::regex_error &) {
    return nullptr;
  }
}

bool search(FilterRegex &regex, std::u16string_view name) {
  if (regex.runaway.load(std::memory_order_relaxed)) return false;
  try {
    const std::wstring text = to_regex_text(name);
    return boost::regex_search(text, regex.expression);
  } catch (const std::runtime_error &) {
    // The complexity bound (or the engine's own memory bound) was reached.
    regex.runaway.store(true, std::memory_order_relaxed);
    return false;
  }
}

bool holds_any(const std::u16string &text, std::u16string_view refused) {
  for (char16_t unit : text) {
    if (unit < 0x20 || refused.find(unit) != std::u16string_view::npos) return true;
  }
  return false;
}

void trim_spaces(std::u16string &text) {
  const std::size_t first = text.find_first_not_of(u' ');
  if (first == std::u16string::npos) {
    text.clear();
    return;
  }
  text.erase(0, first);
  text.erase(text.find_last_not_of(u' ') + 1);
}

void drop_leading_dot(std::u16string &text) {
  if (!text.empty() && text.front() == u'.') text.erase(0, 1);
}

bool equal_folded(const std::u16string &a, const std::u16string &b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (unicode::to_lower(a[i]) != unicode::to_lower(b[i])) return false;
  }
  return true;
}

std::string member_string(const boost::json::object &json, const char *key) {
  const boost::json::value *value = json.if_contains(key);
  if (!value) return {};
  return std::string(value->as_string()); // throws for a member that is not a string
}

} // namespace

std::optional<std::string> regex_compile_error(const std::u16string &pattern) {
  try {
    const Expression expression(to_perl_syntax(pattern), syntax);
    return std::nullopt;
  } catch (const boost::regex_error &error) {
    // The engine's own text holds ": " only before the pattern it quotes; a
    // reader that takes the text from the first ": " gets all of it.
    return std::string("Invalid regex: ") + error.what();
  }
}

ItemFilter::ItemFilter(FilterMode mode, FilterAction action, std::u16string pattern)
    : mode_(mode), action_(action), pattern_(std::move(pattern)) {
  if (mode_ == FilterMode::Extensions) take_extensions_pattern();
}

ItemFilter::ItemFilter(const boost::json::object &json)
    : mode_(mode_from_name(member_string(json, "filterMode"))),
      action_(action_from_name(member_string(json, "filterAction"))),
      pattern_(utf8_to_wstring(member_string(json, "filterPattern"))) {
  if (mode_ == FilterMode::Extensions) take_extensions_pattern();
}

boost::json::object ItemFilter::to_json() const {
  boost::json::object json;
  json["filterMode"] = mode_name(mode_);
  json["filterAction"] = action_name(action_);
  json["filterPattern"] = wstring_to_utf8(pattern_);
  return json;
}

void ItemFilter::set_mode(FilterMode mode) {
  mode_ = mode;
  regex_.reset();
  if (mode_ == FilterMode::Extensions) parse_extensions();
}

void ItemFilter::set_pattern(std::u16string pattern) {
  pattern_ = std::move(pattern);
  regex_.reset();
  if (mode_ == FilterMode::Extensions) take_extensions_pattern();
}

void ItemFilter::take_extensions_pattern() {
  pattern_ = to_lower(pattern_);
  parse_extensions();
}

void ItemFilter::parse_extensions() {
  extensions_.clear();
  // Only the list is lower-cased here: a mode change must not rewrite the
  // pattern ("\D" lower-cased is "\d", another expression).
  const std::u16string lowered = to_lower(pattern_);
  if (lowered.empty()) return;
  std::size_t start = 0;
  while (start <= lowered.size()) {
    std::size_t end = lowered.find(u';', start);
    if (end == std::u16string::npos) end = lowered.size();
    std::u16string piece = lowered.substr(start, end - start);
    // "jpg; .png" means png too: a dot is dropped before and after the spaces
    // are trimmed, as no extension that a name yields can begin with one.
    drop_leading_dot(piece);
    trim_spaces(piece);
    if (!piece.empty() && piece.front() == u'.') {
      drop_leading_dot(piece);
      trim_spaces(piece);
    }
    if (!piece.empty()) extensions_.push_back(std::move(piece));
    start = end + 1;
  }
}

bool ItemFilter::matches(std::u16string_view name) const {
  if (pattern_.empty()) return true;
  switch (mode_) {
  case FilterMode::Extensions: {
    const std::u16string extension = get_extension(name);
    if (extension.empty()) return false;
    const std::u16string bare = extension.substr(1);
    for (const std::u16string &entry : extensions_) {
      if (equal_folded(bare, entry)) return true;
    }
    return false;
  }
  case FilterMode::Wildcard:
    return wildcard_match(pattern_, name);
  case FilterMode::Regex:
    if (!regex_) regex_ = compile(pattern_); // a failed compilation is tried again next time
    return regex_ && search(*regex_, name);
  default:
    return false;
  }
}

bool ItemFilter::passes(std::u16string_view name) const {
  if (pattern_.empty()) return true;
  return matches(name) != (action_ == FilterAction::Exclude);
}

bool ItemFilter::is_valid() const {
  if (pattern_.empty()) return true;
  switch (mode_) {
  case FilterMode::Extensions:
    return !holds_any(pattern_, u"\"*/:<>?|\\");
  case FilterMode::Wildcard:
    return !holds_any(pattern_, u"\"/:<>|\\");
  case FilterMode::Regex:
    return compile(pattern_) != nullptr;
  default:
    return true;
  }
}

bool ItemFilter::operator==(const ItemFilter &other) const {
  return mode_ == other.mode_ && action_ == other.action_ && pattern_ == other.pattern_;
}

ItemFilter::FilterMode ItemFilter::mode_from_name(const std::string &name) {
  if (name == "wildcard") return FilterMode::Wildcard;
  if (name == "regex") return FilterMode::Regex;
  return FilterMode::Extensions;
}

std::string ItemFilter::mode_name(FilterMode mode) {
  switch (mode) {
  case FilterMode::Wildcard:
    return "wildcard";
  case FilterMode::Regex:
    return "regex";
  default:
    return "extensions";
  }
}

ItemFilter::FilterAction ItemFilter::action_from_name(const std::string &name) {
  return name == "exclude" ? FilterAction::Exclude : FilterAction::Include;
}

std::string ItemFilter::action_name(FilterAction action) {
  return action == FilterAction::Exclude ? "exclude" : "include";
}

bool wildcard_match(std::u16string_view pattern, std::u16string_view text) {
  std::size_t t = 0, p = 0;
  bool remembered = false;
  std::size_t star_t = 0, star_p = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == u'*') {
      remembered = true;
      star_t = t;
      star_p = p;
      ++p;
    } else if (p < pattern.size() && (pattern[p] == u'?' || unicode::to_lower(pattern[p]) ==
                                                                unicode::to_lower(text[t]))) {
      ++t;
      ++p;
    } else if (!remembered) {
      return false;
    } else {
      t = ++star_t;
      p = star_p + 1;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*')
    ++p;
  return p == pattern.size();
}
