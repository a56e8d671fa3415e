// Matching a name against the parts of a pattern variant, and the new name
// built from the transformed parts; the smallest number of each Number part.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "multirename/pattern_parts.h"
#include "multirename/rename_model.h"

namespace tessaly {

struct MatchedPart {
  const PatternPart *part = nullptr; // a part of the variant, not owned
  std::u16string text;               // the units of the name the part took

  bool operator==(const MatchedPart &) const = default;
};

using MatchResult = std::vector<MatchedPart>;

// A Number part takes at most this many digits.
inline constexpr std::size_t max_number_run = 260;

// True when the parts from `first` on take the whole text. A Wild part takes
// the fewest units that let the rest match. On failure the result holds the
// parts matched before the failing one at this level.
bool match_name_parts(std::u16string_view text, const std::vector<PatternPart> &parts,
                      std::size_t first, MatchResult &result);

// The part of an entry's name that the variant matches (its stem unless the
// variant matches whole names), and the extension left outside.
struct NameSplit {
  std::u16string_view matched;
  std::u16string_view extension;
};
NameSplit split_for_variant(const PatternVariant &variant, const Filename &entry);

// Sets the entry's new name. A name that does not fit the parts keeps its
// name: a new name built from the pieces that happened to match (".jpg" for
// DSC_0001.jpg under IMG_#) would rename it to something the user never asked for.
// Returns whether the name fits.
bool compute_new_name(const PatternVariant &variant, Filename &entry);

std::u16string join_transformed_parts(const MatchResult &result, const Filename &entry);

// Folds one fitting name's numbers into the running minimum per Number part;
// names that do not fit are ignored.
void update_part_minimums(const PatternVariant &variant, const Filename &entry,
                          std::vector<std::int64_t> &minimums);

// The minimums of the variant's Number parts over the included entries of the
// model; true when one changed.
bool refresh_part_minimums(PatternVariant &variant, const RenameModel &model);

// Digits as a number, the largest signed 64-bit value beyond that range.
std::int64_t read_decimal(std::u16string_view digits);

} // namespace tessaly
