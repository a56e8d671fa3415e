// The text each matched part of a name turns into under its settings, the
// name tags ("<D>", "<S:A>", "<1>"...) of typed text and the check of that
// text, and the wildcard matcher of the include filter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "multirename/name_matching.h"
#include "multirename/pattern_parts.h"
#include "multirename/rename_model.h"

namespace tessaly {

// Cap, in UTF-16 units, on what one Text or Wild part may expand to, so a
// runaway pattern cannot build an unbounded name.
inline constexpr std::size_t max_part_text = 260;

std::u16string transform_part(const MatchedPart &matched, const Filename &entry,
                              const MatchResult &result);
std::u16string transform_number_part(const PatternPart &part, std::u16string_view digits);
std::u16string transform_wild_part(const PatternPart &part, std::u16string_view text);
// The typed text with its tags expanded for the entry.
std::u16string expand_text_part(const PatternPart &part, const Filename &entry,
                                const MatchResult *result);

// `position` is just after a "<" of `text`; it moves past the tag (up to and
// including the next ">", or to the next "<", or to the end). Appends the
// tag's text for the entry (nothing without one) and says whether the tag's
// syntax is valid.
bool expand_part_tags(std::u16string_view text, std::size_t &position, const Filename *entry,
                      const MatchResult *result, std::u16string &out);

void set_typed_text(PatternPart &part, std::u16string text);
bool is_valid_part_text(std::u16string_view text);

// The decimal digits of the value, zeros in front up to the width (at most 255).
std::u16string format_padded_number(std::uint64_t value, std::uint64_t width);
// The strftime-like format of a date tag's keywords, rendered for a file time
// (UTC) in local time; empty before 1900 or for an empty format.
std::u16string format_tag_date(std::uint64_t file_time, std::u16string_view format);

// "*" any text, "?" one unit, "#" a digit and the run after it, "/" nothing,
// "\" quotes the next unit; exact comparison. Bounded: every (pattern, text)
// position is tried once.
bool wildcard_match(std::u16string_view pattern, std::u16string_view text);

} // namespace tessaly
