/*
 * Infers one pattern from a list of names: the literal text they share, "#" for digit runs that
 * differ and "*" for the rest. infer_name_pattern drives the work: common prefix, then common
 * suffix, then state.names is cut down to the middles, a presence table is built over them, and
 * they are split recursively around their longest common text. Until the final escaping step a
 * varying digit run is held as a single number_marker unit, so a pattern's length can differ from
 * the length it covers in a name. The searches over the middles draw on one state.budget, and what
 * is still unsplit when it runs out becomes "*".
 */
#include "multirename/pattern_inference.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace tessaly {
namespace {

using View = std::u16string_view;
// The middles as views of the names: the splits hand parts of them on
// without copying.
using Middles = std::vector<View>;

// The views point into the strings of `texts`, so those strings must stay alive and unchanged for
// as long as the middles are in use.
Middles views_of(const std::vector<std::u16string> &texts) {
  return Middles(texts.begin(), texts.end());
}

// Pays for `count` comparisons; false once the budget is spent.
bool spend(InferenceState &state, std::uint64_t count) {
  // A charge that cannot be paid empties the budget, so every later charge of one or more fails
  // too and the searches unwind instead of going on with cheaper steps. With 5 left, a charge of 8
  // leaves 0.
  if (state.budget < count) {
    state.budget = 0;
    return false;
  }
  state.budget -= count;
  return true;
}

std::size_t digit_run_end(View text, std::size_t from) {
  while (from < text.size() && is_digit(text[from]))
    ++from;
  return from;
}

// The digit run around `at`, the unit there always included: [from, to).
std::pair<std::size_t, std::size_t> digit_run_around(View text, std::size_t at) {
  std::size_t from = at;
  while (from > 0 && is_digit(text[from - 1]))
    --from;
  return {from, digit_run_end(text, at + 1)};
}

std::size_t digit_run_length_from(View text, std::size_t from) {
  return digit_run_end(text, from) - from;
}

// Digits ending at `at` (inclusive), none below `floor`.
std::size_t digit_run_length_to(View text, std::ptrdiff_t at, std::ptrdiff_t floor) {
  std::size_t length = 0;
  while (at >= floor && at >= 0 && is_digit(text[std::size_t(at)])) {
    ++length;
    --at;
  }
  return length;
}

// The marked comparison of the prefix with one name, once P holds a marker.
void compare_prefix_marked(std::u16string &prefix, View name, bool &all_match) {
  std::size_t a = 0, b = 0;
  while (a < prefix.size() && b < name.size()) {
    const char16_t p = prefix[a], n = name[b];
    if (p == n) {
      // Equal digits are not enough: "a1" and "a12" agree up to the 1, but their runs have lengths
      // 1 and 2. The prefix becomes "a#" and both sides step past their whole run, so the
      // comparison never resumes inside a number.
      if (is_digit(p) && digit_run_length_from(prefix, a) != digit_run_length_from(name, b)) {
        a = mark_number_run(prefix, a);
        b = digit_run_end(name, b);
      } else {
        ++a;
        ++b;
      }
    } else if (is_digit(n)) {
      if (is_digit(p)) {
        // The run may already have matched in part, as "12" against "13" does at its first digit.
        // Marking takes the whole run of the prefix, and only the rest of the name's run is left
        // to skip.
        a = mark_number_run(prefix, a);
      } else if (p == number_marker) {
        ++a;
      } else {
        break;
      }
      b = digit_run_end(name, b);
    } else {
      break;
    }
  }
  // A prefix that was not used up is cut to what matched. A name that goes on after the prefix
  // leaves it intact but still clears all_match, because the pattern then needs something after
  // the prefix.
  if (a < prefix.size()) {
    prefix.resize(a);
    all_match = false;
  } else if (b < name.size()) {
    all_match = false;
  }
}

// The number of a name's leading units that the prefix covers.
std::size_t prefix_cover(View prefix, bool has_marker, View name) {
  // Without markers each prefix unit stands for one name unit. With them the cover depends on the
  // name: "img#" covers 4 units of "img7" but 6 of "img123".
  if (!has_marker) return prefix.size();
  std::size_t b = 0;
  for (char16_t p : prefix) {
    if (b >= name.size()) break;
    ++b;
    if (p == number_marker) b = digit_run_end(name, b);
  }
  return b;
}

bool all_empty(const Middles &texts) {
  return std::all_of(texts.begin(), texts.end(), [](const auto &t) { return t.empty(); });
}

// The longest prefix of `candidate` that occurs somewhere in `middle`, no
// longer than `limit`.
std::size_t longest_prefix_in(InferenceState &state, View candidate, View middle,
                              std::size_t limit) {
  std::size_t best = 0;
  // `limit` is the length the caller has already confirmed in earlier middles, so reaching it ends
  // the scan: a longer fit here could not be used.
  for (std::size_t p = 0; p < middle.size() && best < limit; ++p) {
    std::size_t length = 0;
    const std::size_t most = std::min(limit, middle.size() - p);
    while (length < most && middle[p + length] == candidate[length])
      ++length;
    // The charge is the units compared plus one, so starts that fail at once also cost something.
    // The 0 returned on an empty budget is no real result, and the caller must check the budget
    // before relying on it.
    if (!spend(state, length + 1)) return 0;
    best = std::max(best, length);
  }
  return best;
}

// The numbered search of longest_common_text_by_numbers: a candidate of the
// reference, with a width per unit (the digits a marker replaced, 0 for a
// literal), tested against every middle; a candidate digit against another
// digit tries a marked copy of the candidate.
class NumberedSearch {
public:
  // Both arguments are kept by reference and must outlive the search.
  NumberedSearch(InferenceState &state, const Middles &middles)
      : state_(state), middles_(middles) {}

  void test(std::u16string candidate) {
    std::vector<std::uint32_t> widths(candidate.size(), 0);
    const std::size_t weight = candidate.size();
    extend_candidate(std::move(candidate), std::move(widths), weight, 0);
  }

  // Counts units of the reference, not of best_text(): a marker weighs as many units as the digits
  // it replaced, so "a#b" made from "a12b" weighs 4 although it is 3 units long.
  std::size_t best_weight() const { return best_weight_; }
  const std::u16string &best_text() const { return best_text_; }
  bool exhausted() const { return state_.budget == 0; }

private:
  void extend_candidate(std::u16string candidate, std::vector<std::uint32_t> widths,
                        std::size_t weight, std::size_t first_middle) {
    // A marked copy depends only on its text, widths and middle: one that was
    // tried before cannot improve on the best any more.
    if (!first_visit(candidate, widths, first_middle)) return;
    // Each middle either holds the whole candidate or shortens it to its heaviest partial fit
    // there, so what survives the loop occurs in every middle.
    for (std::size_t m = first_middle; m < middles_.size(); ++m) {
      const View middle = middles_[m];
      bool whole = false;
      std::ptrdiff_t kept_weight = -1;
      std::size_t kept_cover = 0;
      for (std::size_t start = 0; start < middle.size() && !whole; ++start) {
        std::size_t c = 0, at = start, got = 0;
        while (c < candidate.size() && at < middle.size()) {
          const char16_t unit = candidate[c], there = middle[at];
          // A marker needs at least one digit and then takes the run to its end, whatever its
          // length. It earns the width stored for it, not the length of the run found here.
          if (unit == number_marker) {
            if (!is_digit(there)) break;
            got += widths[c++];
            at = digit_run_end(middle, at);
          } else if (unit == there) {
            ++got;
            ++c;
            ++at;
          } else if (is_digit(unit) && is_digit(there)) {
            // The two readings part here. For "v1.2" against "v7.2" the copy "v#.2" is followed to
            // its end first; if it reaches the full weight of 4, the literal reading cannot beat
            // it and is given up. Otherwise the literal text goes on with the "v" that matched.
            try_marked_copy(candidate, widths, weight, c, m);
            if (best_weight_ >= weight || exhausted()) return;
            break;
          } else {
            break;
          }
        }
        // Running out of budget drops the candidate without recording it, since the remaining
        // middles have not confirmed it.
        if (!spend(state_, c + 1)) return;
        if (c == candidate.size()) {
          whole = true;
        } else if (std::ptrdiff_t(got) > kept_weight) {
          // Fits are ranked by weight rather than by units, and on a tie the earliest start stays.
          // An empty middle leaves the weight at -1, which becomes 0 below and ends the candidate.
          kept_weight = std::ptrdiff_t(got);
          kept_cover = c;
        }
      }
      if (!whole) {
        candidate.resize(kept_cover);
        widths.resize(kept_cover);
        weight = kept_weight < 0 ? 0 : std::size_t(kept_weight);
        // Weights only fall from here, and only a heavier text becomes best.
        if (weight <= best_weight_) return;
      }
    }
    if (weight > best_weight_) {
      best_weight_ = weight;
      best_text_ = candidate;
    }
  }

  void try_marked_copy(const std::u16string &candidate, const std::vector<std::uint32_t> &widths,
                       std::size_t weight, std::size_t at, std::size_t middle) {
    // The text and its widths must stay the same length. Marking the run in "a12b" gives "a#b"
    // with widths 0, 2, 0, and the weight stays 4. The copy resumes at the current middle, because
    // a text that fitted the earlier ones literally fits them with its run marked as well.
    const auto [from, to] = digit_run_around(candidate, at);
    std::u16string copy = candidate;
    std::vector<std::uint32_t> copy_widths = widths;
    copy.replace(from, to - from, 1, number_marker);
    copy_widths.erase(copy_widths.begin() + std::ptrdiff_t(from + 1),
                      copy_widths.begin() + std::ptrdiff_t(to));
    copy_widths[from] = std::uint32_t(to - from);
    extend_candidate(std::move(copy), std::move(copy_widths), weight, middle);
  }

  bool first_visit(const std::u16string &candidate, const std::vector<std::uint32_t> &widths,
                   std::size_t middle) {
    // The key is the text, a zero unit, one width per unit and the middle's index in two halves.
    // The widths belong in it because the same marked text can come from runs of different lengths
    // and so carry another weight. A false result can also mean that the budget is spent.
    std::u16string key = candidate;
    key += u'\0';
    for (std::uint32_t w : widths)
      key += char16_t(w);
    key += char16_t(middle & 0xFFFF);
    key += char16_t((middle >> 16) & 0xFFFF);
    if (!spend(state_, key.size())) return false;
    return visited_.insert(std::move(key)).second;
  }

  InferenceState &state_;
  const Middles &middles_;
  std::size_t best_weight_ = 0;
  std::u16string best_text_;
  std::unordered_set<std::u16string> visited_;
};

} // namespace

std::size_t mark_number_run(std::u16string &text, std::size_t position) {
  // Replaces the whole run even when `position` is in its middle, and returns the index just after
  // the marker. For "ab123c" at position 3 the text becomes "ab#c" and the result is 3.
  const auto [from, to] = digit_run_around(text, position);
  text.replace(from, to - from, 1, number_marker);
  return from + 1;
}

std::u16string common_prefix_pattern(InferenceState &state, bool &all_match, bool &has_marker) {
  all_match = true;
  has_marker = false;
  if (state.names.empty()) return {};
  std::u16string prefix = state.names.front();
  for (std::size_t k = 1; k < state.names.size(); ++k) {
    const View name = state.names[k];
    if (prefix.empty()) {
      // Nothing is left to compare, but a longer name still differs from it.
      for (std::size_t rest = k; rest < state.names.size() && all_match; ++rest)
        if (!state.names[rest].empty()) all_match = false;
      return prefix;
    }
    // While the prefix is purely literal a plain unit comparison is enough. The first marker ends
    // that for good, and this name is then compared again from its start by the marked comparison.
    if (!has_marker) {
      std::size_t i = 0;
      const std::size_t both = std::min(prefix.size(), name.size());
      while (i < both && prefix[i] == name[i])
        ++i;
      if (i == prefix.size() && i == name.size()) continue;
      const bool p_digit = i < prefix.size() && is_digit(prefix[i]);
      const bool n_digit = i < name.size() && is_digit(name[i]);
      if (state.numbers && p_digit && n_digit) {
        mark_number_run(prefix, i);
        // The second case below catches a run that ends in one name and goes on in the other:
        // "img1" and "img12" differ at index 4, where the prefix has no digit, so the run is
        // marked from the unit before.
        has_marker = true;
      } else if (state.numbers && i > 0 && is_digit(prefix[i - 1]) && (p_digit || n_digit)) {
        mark_number_run(prefix, i - 1);
        has_marker = true;
      } else {
        prefix.resize(i);
        all_match = false;
        continue;
      }
    }
    compare_prefix_marked(prefix, name, all_match);
  }
  return prefix;
}

std::u16string common_suffix_pattern(InferenceState &state, std::size_t prefix_length,
                                     bool &has_marker) {
  has_marker = false;
  if (state.names.empty()) return {};
  const View first = state.names.front();
  std::u16string suffix(first.substr(std::min(prefix_length, first.size())));
  // Keeps the suffix from reaching back into the prefix. It counts units of the pattern, while a
  // marker may cover more units of a name, so an overlap can remain that infer_name_pattern has to
  // check per name.
  const auto floor = std::ptrdiff_t(prefix_length);
  for (std::size_t k = 1; k < state.names.size() && !suffix.empty(); ++k) {
    const View name = state.names[k];
    std::ptrdiff_t i = std::ptrdiff_t(suffix.size()) - 1;
    std::ptrdiff_t j = std::ptrdiff_t(name.size()) - 1;
    // Keeps only what lies to the right of i, the part that has matched so far.
    const auto cut = [&] { suffix.erase(0, std::size_t(i + 1)); };
    // Marking shortens the suffix, so i has to be set anew: mark_number_run returns the index
    // after the marker, and two less is the unit before it, or -1 when the marker comes first.
    const auto mark_at_i = [&] {
      const std::size_t after = mark_number_run(suffix, std::size_t(i));
      has_marker = true;
      i = std::ptrdiff_t(after) - 2;
    };
    while (i >= 0) {
      if (j < floor) {
        cut();
        break;
      }
      const char16_t s = suffix[std::size_t(i)], n = name[std::size_t(j)];
      if (s == n) {
        if (is_digit(s) && state.numbers) {
          // Both runs are measured backwards from the current units. A suffix "-12" against a name
          // ending in "-312" has 2 digits against 3, so it becomes "-#" and j skips all three
          // digits.
          const std::size_t s_run = digit_run_length_to(suffix, i, 0);
          const std::size_t n_run = digit_run_length_to(name, j, floor);
          if (s_run == n_run) {
            --i;
            --j;
          } else {
            mark_at_i();
            j -= std::ptrdiff_t(n_run);
          }
        } else {
          --i;
          --j;
        }
      } else if (!state.numbers || !is_digit(n)) {
        cut();
        break;
      } else if (is_digit(s)) {
        // Digits to the right may already have matched one by one: in "12" against "32" the 2
        // agrees before 1 meets 3. The marker swallows the whole run of the suffix, so only the
        // unread rest of the name's run is skipped.
        mark_at_i();
        j -= std::ptrdiff_t(digit_run_length_to(name, j, floor));
      } else if (s == number_marker) {
        --i;
        j -= std::ptrdiff_t(digit_run_length_to(name, j, floor));
      } else {
        cut();
        break;
      }
    }
  }
  if (suffix.empty()) has_marker = false;
  return suffix;
}

std::size_t suffix_match_length(std::u16string_view suffix, std::u16string_view name) {
  std::ptrdiff_t i = std::ptrdiff_t(suffix.size()) - 1;
  std::ptrdiff_t j = std::ptrdiff_t(name.size()) - 1;
  // Counts units of the name, not of the suffix: "#.txt" against "a123.txt" covers 7. The digits
  // are taken without regard to the prefix, so the caller has to test for overlap.
  std::size_t covered = 0;
  while (i >= 0 && j >= 0) {
    const char16_t s = suffix[std::size_t(i)];
    if (s == number_marker) {
      const std::size_t run = digit_run_length_to(name, j, 0);
      if (run == 0) break;
      covered += run;
      j -= std::ptrdiff_t(run);
    } else if (s == name[std::size_t(j)]) {
      ++covered;
      --j;
    } else {
      break;
    }
    --i;
  }
  return covered;
}

void build_presence_table(InferenceState &state) {
  // Expects state.names to hold the middles already. An entry that ends at 0 means the unit is
  // absent from some middle and cannot be part of a common text; an entry at 1 is only a hint, as
  // the searches still compare the units themselves.
  std::fill(state.presence.begin(), state.presence.end(), std::uint8_t(1));
  state.digit_aware = state.numbers;
  // The units still at 1, below 256 and from 256 up. Once narrow is set the
  // upper ones are no longer intersected, so they need no visiting.
  std::vector<char16_t> low, high;
  for (std::uint32_t u = 0; u < 256; ++u)
    low.push_back(char16_t(u));
  for (std::uint32_t u = 256; u < 65536; ++u)
    high.push_back(char16_t(u));
  // A unit counts as seen when it carries the current name's stamp, so the 65536 entries need no
  // clearing between names.
  std::vector<std::uint32_t> seen(65536, 0);
  std::uint32_t stamp = 0;
  for (const auto &middle : state.names) {
    ++stamp;
    const bool was_narrow = state.narrow;
    bool all_below_256 = true;
    bool has_digit = false;
    for (char16_t unit : middle) {
      if (unit >= 256) {
        all_below_256 = false;
        if (was_narrow) continue;
      }
      seen[unit] = stamp;
      if (is_digit(unit)) has_digit = true;
    }
    // The result is not needed here: the table is completed in any case, and with an empty budget
    // the next search fails to pay, which leaves "*" for the middles.
    spend(state, middle.size());
    if (!was_narrow && all_below_256) state.narrow = true;
    const auto intersect = [&](std::vector<char16_t> &units) {
      std::erase_if(units, [&](char16_t unit) {
        // Units found missing leave the list for good, so each further name has fewer units to
        // visit.
        if (seen[unit] == stamp) return false;
        state.presence[unit] = 0;
        return true;
      });
    };
    intersect(low);
    if (!state.narrow) intersect(high);
    if (state.digit_aware && !has_digit) state.digit_aware = false;
  }
  // With a digit in every middle, a marker can match even where no single digit is shared, as in
  // "a1" and "a2". Leaving the digits at 0 would keep them out of the candidates and such numbers
  // would never be found.
  if (state.digit_aware)
    for (char16_t digit = u'0'; digit <= u'9'; ++digit)
      state.presence[digit] = 1;
}

TextFit find_with_markers(std::u16string_view common, std::u16string_view middle) {
  // The leftmost fit wins. Its end is returned as well because a marker takes a whole digit run:
  // "#-" is 2 units long but spans 4 in "x123-y", from 1 to 5.
  for (std::size_t start = 0; start < middle.size(); ++start) {
    std::size_t c = 0, at = start;
    while (c < common.size() && at < middle.size()) {
      if (common[c] == number_marker) {
        if (!is_digit(middle[at])) break;
        at = digit_run_end(middle, at);
      } else if (common[c] == middle[at]) {
        ++at;
      } else {
        break;
      }
      ++c;
    }
    if (c == common.size()) return {start, at};
  }
  return {};
}

namespace {

std::size_t reference_of(const InferenceState &state, const Middles &middles) {
  // Picks the middle with the fewest units marked present, as it offers the fewest starting points
  // for candidates. Ties go to the first, and an empty list gives 0.
  std::size_t best = 0;
  std::size_t fewest = std::size_t(-1);
  for (std::size_t k = 0; k < middles.size(); ++k) {
    std::size_t present = 0;
    for (char16_t unit : middles[k])
      present += state.presence[unit];
    if (present < fewest) {
      fewest = present;
      best = k;
    }
  }
  return best;
}

// The units of the middles, paid for once per search or split over them;
// false when the budget cannot pay (nothing more is searched then).
bool pay_for(InferenceState &state, const Middles &middles) {
  std::uint64_t units = middles.size();
  for (const View middle : middles)
    units += middle.size();
  return spend(state, units);
}

std::u16string common_text_of(InferenceState &state, const Middles &middles) {
  if (middles.empty() || !pay_for(state, middles)) return {};
  const View reference = middles[reference_of(state, middles)];
  std::size_t best_start = 0, best_length = 0;
  // Stops once the units left in the reference could at best equal the text already found, so
  // among equally long texts the first one stays.
  for (std::size_t i = 0; i + best_length < reference.size(); ++i) {
    if (!state.presence[reference[i]]) continue;
    std::size_t run = i;
    while (run < reference.size() && state.presence[reference[run]])
      ++run;
    const View candidate = reference.substr(i, run - i);
    std::size_t length = candidate.size();
    for (const View middle : middles) {
      // The length can only shrink from middle to middle. The candidate "cdef" keeps 3 units
      // against "cdexf" and then 2 against "cdfe", so "cd" is what all of them share.
      length = longest_prefix_in(state, candidate, middle, length);
      if (length <= best_length) break; // it can no longer win
    }
    if (state.budget == 0) break; // an unfinished test proves nothing
    if (length > best_length) {
      best_start = i;
      best_length = length;
    }
  }
  return std::u16string(reference.substr(best_start, best_length));
}

std::u16string common_text_by_numbers_of(InferenceState &state, const Middles &middles) {
  if (middles.empty() || !pay_for(state, middles)) return {};
  const View reference = middles[reference_of(state, middles)];
  NumberedSearch search(state, middles);
  // The bound uses the weight, since that is measured in units of the reference just as i is; the
  // length of a text with markers would understate it.
  for (std::size_t i = 0; i + search.best_weight() < reference.size(); ++i) {
    if (!state.presence[reference[i]]) continue;
    std::size_t run = i;
    while (run < reference.size() && state.presence[reference[run]])
      ++run;
    search.test(std::u16string(reference.substr(i, run - i)));
    if (search.exhausted()) break;
  }
  return search.best_text();
}

// Counts a common text and its markers against max_split_tokens; false when
// the pattern already has its share.
bool take_split_tokens(InferenceState &state, const std::u16string &common) {
  if (state.split_tokens >= max_split_tokens) return false;
  // A text with two markers counts as 3. The cap is tested before the addition, so the last text
  // accepted may carry the sum past it.
  state.split_tokens += 1 + std::size_t(std::count(common.begin(), common.end(), number_marker));
  return true;
}

// The pattern of the middles: their longest common text, with the lefts and
// the rights of its first fit in each middle split the same way. By numbers,
// the common text may hold markers, each fitting a whole digit run.
std::u16string split_middles_of(InferenceState &state, const Middles &middles, bool by_numbers) {
  // The result starts and ends with "*": the middles "a-x" and "bb-yy" give "*-*". The recursion
  // ends because the common text is never empty and is removed from the middles that hold it.
  if (state.split_tokens >= max_split_tokens) return u"*";
  const std::u16string common =
      by_numbers ? common_text_by_numbers_of(state, middles) : common_text_of(state, middles);
  if (common.empty() || !take_split_tokens(state, common)) return u"*";
  Middles lefts, rights;
  lefts.reserve(middles.size());
  rights.reserve(middles.size());
  for (const View middle : middles) {
    TextFit fit;
    if (by_numbers) {
      fit = find_with_markers(common, middle);
    } else if (const auto at = middle.find(common); at != View::npos) {
      fit = {at, at + common.size()};
    }
    // A middle without a fit goes to the right side as a whole, so both lists keep one entry per
    // middle.
    if (fit.start == View::npos) {
      lefts.emplace_back();
      rights.push_back(middle);
    } else {
      lefts.push_back(middle.substr(0, fit.start));
      rights.push_back(middle.substr(fit.end));
    }
  }
  // The left side is split completely before the right one, so it has first call on the shared
  // token count and budget.
  std::u16string result = all_empty(lefts) ? u"*" : split_middles_of(state, lefts, by_numbers);
  result += common;
  result += all_empty(rights) ? u"*" : split_middles_of(state, rights, by_numbers);
  return result;
}

} // namespace

// Reads state.presence, so build_presence_table must have run first, over these middles or over
// longer texts that contain them.
std::size_t choose_reference_name(const InferenceState &state,
                                  const std::vector<std::u16string> &middles) {
  return reference_of(state, views_of(middles));
}

std::u16string longest_common_text(InferenceState &state,
                                   const std::vector<std::u16string> &middles) {
  return common_text_of(state, views_of(middles));
}

std::u16string longest_common_text_by_numbers(InferenceState &state,
                                              const std::vector<std::u16string> &middles) {
  return common_text_by_numbers_of(state, views_of(middles));
}

std::u16string split_middles(InferenceState &state, const std::vector<std::u16string> &middles) {
  return split_middles_of(state, views_of(middles), false);
}

std::u16string split_middles_by_numbers(InferenceState &state,
                                        const std::vector<std::u16string> &middles) {
  return split_middles_of(state, views_of(middles), true);
}

// For "img1 a.png" and "img22 bb.png" the prefix is "img# ", the suffix ".png" and the middles "a"
// and "bb" share nothing, which gives "img# *.png". When the prefix matches every name in full, it
// is the whole pattern. An empty list gives an empty pattern.
std::u16string infer_name_pattern(InferenceState &state) {
  bool all_match = true, prefix_marker = false, suffix_marker = false;
  std::u16string pattern = common_prefix_pattern(state, all_match, prefix_marker);
  if (!all_match) {
    std::u16string suffix = common_suffix_pattern(state, pattern.size(), suffix_marker);
    // The units of each name that the prefix and the suffix cover.
    std::vector<std::size_t> heads(state.names.size()), tails(state.names.size(), 0);
    for (std::size_t k = 0; k < state.names.size(); ++k)
      heads[k] = prefix_cover(pattern, prefix_marker, state.names[k]);
    for (std::size_t k = 0; k < state.names.size() && !suffix.empty(); ++k) {
      const View name = state.names[k];
      tails[k] = suffix_marker ? suffix_match_length(suffix, name) : suffix.size();
      // A marker makes this possible: "a123" and "a4b3" give the prefix "a#" and the suffix "#",
      // which cover 4 and 3 of the 4 units of "a123". Without the suffix the pattern becomes
      // "a#*".
      if (heads[k] + tails[k] > name.size()) {
        // The suffix would overlap the prefix in this name: it is dropped.
        suffix.clear();
        suffix_marker = false;
        std::fill(tails.begin(), tails.end(), 0);
      }
    }
    if (!pattern.empty() || !suffix.empty()) {
      // Overwrites the caller's names with their middles, so the originals are gone from the state
      // afterwards. The covers were measured on the full names and must all be known before this
      // point.
      for (std::size_t k = 0; k < state.names.size(); ++k) {
        std::u16string &name = state.names[k];
        const std::size_t from = std::min(heads[k], name.size());
        name = from + tails[k] <= name.size() ? name.substr(from, name.size() - from - tails[k])
                                              : std::u16string();
      }
    }
    build_presence_table(state);
    // Once narrow is set, the entries from 256 up are no longer kept up to date and may still be
    // 1, so only the lower ones can tell whether anything is shared.
    const std::size_t range = state.narrow ? 256 : 65536;
    const bool any_present =
        std::any_of(state.presence.begin(), state.presence.begin() + std::ptrdiff_t(range),
                    [](std::uint8_t p) { return p != 0; });
    // Taken only after the names were cut, as assigning to a name would leave its view dangling.
    const Middles middles = views_of(state.names);
    if (!any_present) {
      pattern += u"*";
    } else {
      pattern += split_middles_of(state, middles, state.digit_aware);
    }
    pattern += suffix;
  }
  // Comes last because the steps above count units, and an added backslash would shift those
  // counts. A "#" from a name becomes "\#" so that it is not read as a number, while a marker
  // becomes the plain "#". With numbers off, a unit equal to the marker is ordinary text and
  // passes unchanged.
  std::u16string escaped;
  escaped.reserve(pattern.size());
  for (char16_t unit : pattern) {
    if (unit == u'#') {
      escaped += u"\\#";
    } else if (unit == number_marker && state.numbers) {
      escaped += u'#';
    } else {
      escaped += unit;
    }
  }
  return escaped;
}

} // namespace tessaly
