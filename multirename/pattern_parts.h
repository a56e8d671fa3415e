// A pattern text as the parts the user edits (Text, Number for "#", Wild for
// "*") with their settings; the dialog's four variants of the pattern, and
// the settings carried along when the user switches between them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/case_conversion.h"
#include "multirename/pattern_inference.h"
#include "multirename/rename_model.h"

namespace tessaly {

enum class LeadingZeros : std::int32_t { NoChange = 0, MakeDigits = 1, Remove = 2 };

// The most digits a Number part makes (the digit count edit of the Change
// Number dialog takes three digits).
inline constexpr std::int32_t max_number_digits = 999;

struct PatternPart {
  enum class Kind : std::int32_t { Text = 0, Number = 1, Wild = 2 };

  Kind kind = Kind::Text;
  std::u16string inferred;     // a Text part's literal text as inferred
  std::u16string typed;        // the text the user gave a Text part
  bool keep_matched = false;   // yields the matched text instead of `typed`
  bool typed_invalid = false;  // `typed` fails the part-text check
  std::int32_t length = 0;     // Number: digits for MakeDigits; Wild: truncate length
  bool extension_part = false; // a Wild part for the differing extensions
  std::int32_t min_chars = 0;  // units a Wild part takes before the rest may match
  bool fixed_length = false;   // a Wild part takes exactly min_chars units
  bool truncate = false;
  std::u16string find;
  std::u16string replace;
  CaseType case_type = CaseType::Unchanged;
  bool clear = false;
  LeadingZeros leading_zeros = LeadingZeros::NoChange;
  bool renumber = false;
  std::int64_t start = -1; // negative: start from the part's minimum
  std::int64_t minimum = 0;

  bool operator==(const PatternPart &) const = default;
};

// The number a renumbering part counts from: its own start, or the smallest
// number of the selected names when it has none.
inline std::int64_t renumber_start(const PatternPart &part) {
  return part.start < 0 ? part.minimum : part.start;
}

// What Reset and Clear Text do to a Wild or Number part, and when either
// would change anything; the part's quick menu and its settings dialog share
// these. A Text part has neither.
void reset_part_settings(PatternPart &part);
void clear_part_text(PatternPart &part);
bool part_can_reset(const PatternPart &part);
bool part_can_clear_text(const PatternPart &part);

struct PatternVariant {
  std::u16string pattern_text; // with the common extension in StemsWithExtension
  std::vector<PatternPart> parts;
  bool extension_in_pattern = false; // names are matched whole

  bool operator==(const PatternVariant &) const = default;
};

struct NamePattern {
  std::u16string text;
  std::u16string extension; // ".jpg", ".*" or empty
};

// Infers the pattern of the model's selected names.
NamePattern build_name_patterns(const RenameModel &model, bool numbers, PatternMode mode,
                                std::uint64_t budget = default_inference_budget);
void parse_name_pattern(const std::u16string &pattern_text, const std::u16string &extension,
                        PatternMode mode, PatternVariant &variant);

// The dialog's four variants, indexed by 2 x (numbers as text) + (extension
// changes allowed), with what the dialog reads of them.
struct PatternVariants {
  std::array<PatternVariant, 4> variants;
  bool extension_empty = true; // the common extension of the stems
  bool has_number = false;     // the numbers-as-numbers pattern holds a "#"
};
PatternVariants build_pattern_variants(const RenameModel &model,
                                       std::uint64_t budget = default_inference_budget);
inline std::size_t variant_index(bool numbers_as_text, bool extension_changes) {
  return 2 * std::size_t(numbers_as_text) + std::size_t(extension_changes);
}

// The include filter of a variant: its pattern, tested against the names
// split exactly as the variant matches them.
IncludeFilter include_filter_for(const PatternVariant &variant);

void carry_part_settings(PatternVariant &to, const PatternVariant &from);
// For each part of `to`, the index of its equivalent in `from` (npos for
// none), by aligning Text parts of equal inferred text; the Text pairs matched.
inline constexpr std::size_t no_part = std::size_t(-1);
std::size_t align_text_parts(const std::vector<PatternPart> &from,
                             const std::vector<PatternPart> &to, std::vector<std::size_t> &map);

} // namespace tessaly
