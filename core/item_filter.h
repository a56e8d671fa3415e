// A file or folder filter: a pattern tested against an item's name in one of
// three modes (extension list, wildcard, regular expression) and an action
// that says whether matching items stay or go.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json.hpp>

struct FilterRegex;

// Why the pattern does not compile as a filter's regular expression
// (Perl/ECMAScript syntax, case-insensitive): "Invalid regex: " followed by
// the engine's own description ("Unmatched marking parenthesis ( or \(.  The
// error occurred while parsing the regular expression: '(>>>HERE>>>'."), so
// that the text from its first ": " is the whole description. Nothing when it
// compiles. Only compiling counts: a pattern that may run away still compiles.
std::optional<std::string> regex_compile_error(const std::u16string &pattern);

class ItemFilter {
public:
  enum class FilterMode : std::int32_t { Extensions = 0, Wildcard = 1, Regex = 2 };
  enum class FilterAction : std::int32_t { Include = 0, Exclude = 1 };

  ItemFilter() = default;
  ItemFilter(FilterMode mode, FilterAction action, std::u16string pattern);
  // Reads "filterMode", "filterAction" and "filterPattern"; each is
  // optional, a present member that is not a string throws the JSON
  // library's error.
  explicit ItemFilter(const boost::json::object &json);

  boost::json::object to_json() const;

  FilterMode mode() const { return mode_; }
  FilterAction action() const { return action_; }
  const std::u16string &pattern() const { return pattern_; }
  // The parsed extension list (extensions mode), lower case, without dots.
  // The pattern itself is lower-cased when it is given in extensions mode,
  // never when only the mode changes: switching modes keeps what was typed.
  const std::vector<std::u16string> &extensions() const { return extensions_; }

  void set_mode(FilterMode mode);
  void set_pattern(std::u16string pattern);

  // An empty pattern matches every name. Not safe to call on one filter
  // from two threads at once (the compiled expression is cached). A regular
  // expression whose match exceeds the engine's complexity bound (such as
  // "^(a+)+$" on a long run of a's) gives no match, for that name and, since
  // the expression is known to run away, for every later name without trying.
  bool matches(std::u16string_view name) const;
  // Empty pattern: true; otherwise matches() differs from "action is
  // exclude".
  bool passes(std::u16string_view name) const;
  bool is_empty() const { return pattern_.empty(); }
  bool is_valid() const;

  // Mode, action and pattern; the derived state is not compared.
  bool operator==(const ItemFilter &other) const;

  // Rebuilds the extension list from the pattern; the pattern stays as it is.
  void parse_extensions();

  static FilterMode mode_from_name(const std::string &name);
  static std::string mode_name(FilterMode mode);
  static FilterAction action_from_name(const std::string &name);
  static std::string action_name(FilterAction action);

private:
  // A pattern given in extensions mode: stored lower-cased, then parsed.
  void take_extensions_pattern();

  FilterMode mode_ = FilterMode::Extensions;
  FilterAction action_ = FilterAction::Include;
  std::u16string pattern_;
  std::vector<std::u16string> extensions_;
  // Built on the first regex test; shared by copies (only its runaway mark
  // changes once built; it is dropped with the pattern or mode).
  mutable std::shared_ptr<FilterRegex> regex_;
};

// Whole-text wildcard match: "*" any run (also empty), "?" one code unit;
// letters compare case-insensitively through our Unicode table.
bool wildcard_match(std::u16string_view pattern, std::u16string_view text);
