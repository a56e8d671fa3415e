// Pattern inference: one pattern text that all the selected names fit, of
// literal text, "*" (any text), "#" (a digit run) and "\#" (a literal "#").
// Prefix and suffix common to all names come first; what lies between is cut
// at its longest common text, again and again, until nothing is shared and
// "*" stands for the rest. Digit runs that differ become "#" unless numbers
// are treated as text.
//
// The search is bounded: every character comparison is paid from a budget,
// and a marked copy of a candidate is tried at most once per middle. When the
// budget is spent the search keeps the best text it has verified, so the
// pattern still fits every name; only the split stops being as fine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// How names_for_pattern chooses the names and how parse_name_pattern treats
// the common extension.
enum class PatternMode : std::int32_t {
  Stems = 0,              // names without their extensions; the extension stays outside
  StemsWithExtension = 1, // the same names, the common extension added to the parts
  WholeNames = 2,         // whole names, no extension handling
};

// A digit run while the pattern is worked out; no Windows name holds a ":",
// so the marker is never a real character.
inline constexpr char16_t number_marker = u':';

inline bool is_digit(char16_t unit) {
  return unit >= u'0' && unit <= u'9';
}

// Character comparisons one inference may spend before it settles for the
// best text found so far (some tens of milliseconds).
inline constexpr std::uint64_t default_inference_budget = 20'000'000;

// Common texts and number markers a pattern gets from the splitting of its
// middles at most; what is left then stays "*". A pattern with more parts is
// of no use in the dialog's part row, and every name is matched against
// every part.
inline constexpr std::size_t max_split_tokens = 16;

struct InferenceState {
  bool numbers = true;               // digit runs may become number markers
  std::vector<std::u16string> names; // replaced by their middles
  bool narrow = false;               // a middle of code units below 256 only has been seen
  std::vector<std::uint8_t> presence = std::vector<std::uint8_t>(65536, 0);
  bool digit_aware = false;                        // the middles are split with number markers
  PatternMode mode = PatternMode::Stems;           // not read by the inference
  std::u16string extension;                        // not read by the inference
  std::uint64_t budget = default_inference_budget; // comparisons left
  std::size_t split_tokens = 0;                    // common texts and markers the splits have made
};

// The pattern text; consumes the names (they end as middles).
std::u16string infer_name_pattern(InferenceState &state);

std::u16string common_prefix_pattern(InferenceState &state, bool &all_match, bool &has_marker);
std::u16string common_suffix_pattern(InferenceState &state, std::size_t prefix_length,
                                     bool &has_marker);
// Replaces the digit run around `position` (the unit there always included)
// by one marker; returns the index just after it.
std::size_t mark_number_run(std::u16string &text, std::size_t position);
std::size_t suffix_match_length(std::u16string_view suffix, std::u16string_view name);
void build_presence_table(InferenceState &state);

std::u16string split_middles(InferenceState &state, const std::vector<std::u16string> &middles);
std::u16string split_middles_by_numbers(InferenceState &state,
                                        const std::vector<std::u16string> &middles);
std::u16string longest_common_text(InferenceState &state,
                                   const std::vector<std::u16string> &middles);
std::u16string longest_common_text_by_numbers(InferenceState &state,
                                              const std::vector<std::u16string> &middles);
// The index of the middle with the fewest present characters (the first on a tie).
std::size_t choose_reference_name(const InferenceState &state,
                                  const std::vector<std::u16string> &middles);

// Where the common text (markers taking whole digit runs) first fits in the
// middle: its start and the index after the last unit it covered.
struct TextFit {
  std::size_t start = std::u16string_view::npos;
  std::size_t end = 0;
};
TextFit find_with_markers(std::u16string_view common, std::u16string_view middle);

} // namespace tessaly
