// File and folder filters: extension lists, wildcards and regular expressions.
#include "core/item_filter.h"

#include "core/case_conversion.h"
#include "core/number_text.h"
#include "core/text_conversion.h"
#include "core/unicode_tables.h"

namespace {

// Each UTF-16 code unit becomes one wchar_t in both builds, so an expression
// sees the same units on Windows (16-bit wchar_t) and elsewhere.
std::wstring to_regex_text(const std::u16string &text) {
  return std::wstring(text.begin(), text.end());
}

std::shared_ptr<const FilterRegex> compile(const std::u16string &pattern) {
  try {
    return std::make_shared<const FilterRegex>(
        to_regex_text(pattern), std::regex_constants::ECMAScript | std::regex_constants::icase);
  } catch (const std::regex_error &) {
    return nullptr;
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

wchar_t FoldingRegexTraits::translate_nocase(wchar_t c) const {
  // Units above the BMP only occur where wchar_t is 32 bits; they have no
  // one-unit mapping.
  const auto value = static_cast<std::uint32_t>(c);
  if (value > 0xFFFFu) return c;
  return static_cast<wchar_t>(unicode::to_lower(static_cast<char16_t>(value)));
}

ItemFilter::ItemFilter(FilterMode mode, FilterAction action, std::u16string pattern)
    : mode_(mode), action_(action), pattern_(std::move(pattern)) {
  if (mode_ == FilterMode::Extensions) parse_extensions();
}

ItemFilter::ItemFilter(const boost::json::object &json)
    : mode_(mode_from_name(member_string(json, "filterMode"))),
      action_(action_from_name(member_string(json, "filterAction"))),
      pattern_(utf8_to_wstring(member_string(json, "filterPattern"))) {
  if (mode_ == FilterMode::Extensions) parse_extensions();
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
  if (mode_ == FilterMode::Extensions) parse_extensions();
}

void ItemFilter::parse_extensions() {
  extensions_.clear();
  pattern_ = to_lower(pattern_);
  if (pattern_.empty()) return;
  std::size_t start = 0;
  while (start <= pattern_.size()) {
    std::size_t end = pattern_.find(u';', start);
    if (end == std::u16string::npos) end = pattern_.size();
    std::u16string piece = pattern_.substr(start, end - start);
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

bool ItemFilter::matches(const std::u16string &name) const {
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
    if (!regex_) return false;
    try {
      return std::regex_search(to_regex_text(name), *regex_);
    } catch (const std::regex_error &) {
      return false;
    }
  default:
    return false;
  }
}

bool ItemFilter::passes(const std::u16string &name) const {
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

bool wildcard_match(const std::u16string &pattern, const std::u16string &text) {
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
