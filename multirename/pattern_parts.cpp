/*
 * Gets a pattern text from the model's names, cuts it into a list in which Text parts and markers
 * alternate, and moves settings between two such lists. Names go through infer_from to a
 * NamePattern, and parse_name_pattern makes the editable parts from it; build_pattern_variants
 * runs that path for the four combinations of number and extension handling. The padding with
 * empty Text parts matters later: carry_part_settings aligns the Text parts first and finds the
 * markers through their Text neighbours.
 */
#include "multirename/pattern_parts.h"

#include "multirename/part_transforms.h"

#include <algorithm>
#include <optional>

namespace tessaly {
namespace {

using Kind = PatternPart::Kind;

PatternPart text_part(std::u16string text) {
  PatternPart part;
  part.kind = Kind::Text;
  part.inferred = text;
  set_typed_text(part, std::move(text));
  return part;
}

// Stands where a marker has no literal text beside it; keep_matched makes it yield whatever was
// matched.
PatternPart empty_text_part() {
  PatternPart part;
  part.kind = Kind::Text;
  part.keep_matched = true;
  return part;
}

// length means two things: digits for a Number, the truncation length for a Wild. Both values lie
// idle at first, since leading_zeros and truncate start switched off.
PatternPart marker_part(Kind kind) {
  PatternPart part;
  part.kind = kind;
  part.keep_matched = true;
  part.length = kind == Kind::Number ? 4 : 8;
  return part;
}

// A literal "#" of an extension would read as a number in a pattern text.
std::u16string escaped_literal(const std::u16string &text) {
  std::u16string escaped;
  for (char16_t unit : text) {
    // With the backslash in front, parse_name_pattern reads the unit back as literal text: ".c#"
    // is stored as ".c\#".
    if (unit == u'#' || unit == u'*' || unit == u'\\') escaped += u'\\';
    escaped += unit;
  }
  return escaped;
}

// Compares the inferred text and not the typed one, so a part still finds its partner after the
// user has changed it. Two empty Text parts are equal; a marker equals nothing, not even another
// marker.
bool equal_text_parts(const PatternPart &a, const PatternPart &b) {
  return a.kind == Kind::Text && b.kind == Kind::Text && a.inferred == b.inferred;
}

// align_text_parts from (i, j): the score and the map of the to positions
// from j on. Every (i, j) is worked out once.
class TextAligner {
public:
  // The extra row and column give align(0, 0) a slot even when one of the lists is empty.
  TextAligner(const std::vector<PatternPart> &from, const std::vector<PatternPart> &to)
      : from_(from), to_(to), memo_((from.size() + 1) * (to.size() + 1)) {}

  struct Result {
    std::size_t score = 0;
    std::vector<std::size_t> map; // to positions from j on
  };

  const Result &align(std::size_t i, std::size_t j) {
    // The reference is held while compute recurses. The recursion asks just for positions further
    // on, so it does not come back to this slot before it is filled.
    auto &slot = memo_[i * (to_.size() + 1) + j];
    if (!slot) slot = compute(i, j);
    return *slot;
  }

private:
  // Takes equal Text parts in step, then searches outwards from the first mismatch for the nearest
  // place where the lists meet again, and leaves the rest to align. The smallest distance with a
  // match decides, so the score is not necessarily the highest possible.
  Result compute(std::size_t i, std::size_t j) {
    const std::size_t a = from_.size(), b = to_.size();
    Result result;
    if (j >= b) return result;
    result.map.assign(b - j, no_part);
    if (i >= a) return result;
    const std::size_t j0 = j;
    while (i < a && j < b && equal_text_parts(from_[i], to_[j])) {
      result.map[j - j0] = i;
      ++i;
      ++j;
      ++result.score;
    }
    if (i >= a || j >= b) return result;
    const std::size_t rem_a = a - i, rem_b = b - j;
    const std::size_t larger = std::max(rem_a, rem_b);
    if (larger < 2) return result;
    // The map of a sub-result begins at at_j, so it is shifted by at_j - j0 to fit this one; the
    // positions skipped in between keep no_part.
    const auto take = [&](std::size_t at_j, const Result &sub) {
      std::copy(sub.map.begin(), sub.map.end(), result.map.begin() + std::ptrdiff_t(at_j - j0));
      result.score += sub.score;
    };
    for (std::size_t d = 1; d < larger; ++d) {
      const Result *kept = nullptr;
      std::size_t kept_j = 0;
      // At distance d, a part of `to` is looked for among the nearest d parts of `from`; the next
      // block does the same the other way round.
      if (d < rem_b && to_[j + d].kind == Kind::Text) {
        for (std::size_t k = 0; k < d && k < rem_a; ++k) {
          if (equal_text_parts(from_[i + k], to_[j + d])) {
            kept = &align(i + k, j + d);
            kept_j = j + d;
            break;
          }
        }
      }
      if (d < rem_a && from_[i + d].kind == Kind::Text) {
        for (std::size_t k = 0; k < d && k < rem_b; ++k) {
          if (equal_text_parts(from_[i + d], to_[j + k])) {
            const Result &other = align(i + d, j + k);
            if (!kept || other.score > kept->score) {
              kept = &other;
              kept_j = j + k;
            }
            break;
          }
        }
      }
      if (kept) {
        const Result copy = *kept; // the memo may grow while it is used
        take(kept_j, copy);
        return result;
      }
      // Moving both lists on by d is tried last. It is the way past a pair of markers: in "a*b"
      // against "a#b" the "b" parts meet here with d = 1.
      if (d < rem_a && d < rem_b && equal_text_parts(from_[i + d], to_[j + d])) {
        const Result copy = align(i + d, j + d);
        take(j + d, copy);
        return result;
      }
    }
    return result;
  }

  const std::vector<PatternPart> &from_;
  const std::vector<PatternPart> &to_;
  std::vector<std::optional<Result>> memo_;
};

// Takes the names by value because the inference consumes them; build_pattern_variants passes the
// same list twice and needs it intact.
NamePattern infer_from(PatternNames names, bool numbers, PatternMode mode, std::uint64_t budget) {
  InferenceState state;
  state.numbers = numbers;
  state.mode = mode;
  state.budget = budget;
  state.names = std::move(names.names);
  state.extension = names.extension;
  NamePattern result;
  result.text = infer_name_pattern(state);
  result.extension = std::move(names.extension);
  return result;
}

} // namespace

NamePattern build_name_patterns(const RenameModel &model, bool numbers, PatternMode mode,
                                std::uint64_t budget) {
  return infer_from(names_for_pattern(model, mode == PatternMode::WholeNames), numbers, mode,
                    budget);
}

// Gives each "*" and "#" of the text a Text part on both sides. "IMG_#*" becomes Text "IMG_",
// Number, empty Text, Wild, empty Text; an empty pattern gives one empty Text part.
void parse_name_pattern(const std::u16string &pattern_text, const std::u16string &extension,
                        PatternMode mode, PatternVariant &variant) {
  std::vector<PatternPart> parts;
  bool text_due = true;
  for (std::size_t at = 0; at < pattern_text.size();) {
    const char16_t unit = pattern_text[at];
    if (unit == u'*' || unit == u'#') {
      if (text_due) parts.push_back(empty_text_part());
      parts.push_back(marker_part(unit == u'*' ? Kind::Wild : Kind::Number));
      text_due = true;
      ++at;
      continue;
    }
    std::u16string run;
    while (at < pattern_text.size() && pattern_text[at] != u'*' && pattern_text[at] != u'#') {
      // A backslash makes the next unit literal, so "a\#b" gives "a#b". One at the very end adds
      // nothing, and `at` then passes the size by one, which the `<` tests allow for.
      if (pattern_text[at] == u'\\') {
        if (at + 1 < pattern_text.size()) run += pattern_text[at + 1];
        at += 2;
      } else {
        run += pattern_text[at++];
      }
    }
    parts.push_back(text_part(std::move(run)));
    text_due = false;
  }
  if (text_due) parts.push_back(empty_text_part());

  std::u16string text = pattern_text;
  if (mode == PatternMode::StemsWithExtension && !extension.empty()) {
    // The ".*" goes to the pattern text unescaped, so that it stays a wildcard there, while the
    // parts gain a Wild with the mark that include_filter_for looks for.
    if (extension == u".*") {
      PatternPart wild = marker_part(Kind::Wild);
      wild.extension_part = true;
      parts.push_back(std::move(wild));
      text += extension;
    } else {
      // The back is a Text part here, since one was added if the pattern was empty or ended in a
      // marker.
      PatternPart &last = parts.back();
      last.inferred += extension;
      set_typed_text(last, last.typed + extension);
      text += escaped_literal(extension);
    }
  }

  // Adjacent Text parts become one (the tokenising above makes none).
  std::vector<PatternPart> merged;
  for (auto &part : parts) {
    if (!merged.empty() && part.kind == Kind::Text && merged.back().kind == Kind::Text) {
      PatternPart &into = merged.back();
      into.inferred += part.inferred;
      into.keep_matched = false;
      set_typed_text(into, into.typed + part.typed);
    } else {
      merged.push_back(std::move(part));
    }
  }

  variant.pattern_text = std::move(text);
  variant.parts = std::move(merged);
  variant.extension_in_pattern = mode != PatternMode::Stems;
}

// With a file in the selection, both extension variants share one inferred text and differ in the
// parsing; without one, the whole names get an inference of their own. The budget counts for each
// inference: two runs with a file, four without.
PatternVariants build_pattern_variants(const RenameModel &model, std::uint64_t budget) {
  PatternVariants result;
  // The names are the same for both ways of treating numbers.
  const PatternNames stem_names = names_for_pattern(model, false);
  const PatternNames whole_names = model.has_file ? PatternNames() : names_for_pattern(model, true);
  for (int t = 0; t < 2; ++t) {
    const bool numbers = t == 0;
    const NamePattern stems = infer_from(stem_names, numbers, PatternMode::Stems, budget);
    parse_name_pattern(stems.text, stems.extension, PatternMode::Stems,
                       result.variants[variant_index(t, false)]);
    if (!model.has_file) {
      const NamePattern whole = infer_from(whole_names, numbers, PatternMode::WholeNames, budget);
      parse_name_pattern(whole.text, whole.extension, PatternMode::WholeNames,
                         result.variants[variant_index(t, true)]);
    } else {
      parse_name_pattern(stems.text, stems.extension, PatternMode::StemsWithExtension,
                         result.variants[variant_index(t, true)]);
    }
    // The extension comes from the names and not from the inference, so one round settles it;
    // variants[0] is the pattern with numbers as numbers.
    if (t == 0) {
      result.extension_empty = stems.extension.empty();
      const auto &parts = result.variants[0].parts;
      result.has_number = std::any_of(parts.begin(), parts.end(),
                                      [](const PatternPart &p) { return p.kind == Kind::Number; });
    }
  }
  return result;
}

IncludeFilter include_filter_for(const PatternVariant &variant) {
  // The differing extensions (".*") include none at all: the stems decide.
  const bool any_extension = !variant.parts.empty() && variant.parts.back().extension_part;
  // The text alone does not decide: a whole-name pattern "a.*" ends the same way, but its last
  // part is an empty Text. For differing extensions, "IMG_#.*" is tested as "IMG_#" against the
  // stems.
  if (any_extension && variant.pattern_text.ends_with(u".*"))
    return make_include_filter(variant.pattern_text.substr(0, variant.pattern_text.size() - 2),
                               false);
  return make_include_filter(variant.pattern_text, variant.extension_in_pattern);
}

// For Text "a", Wild, Text "b" against Text "a", Number, Text "b" the map becomes 0, no_part, 2
// and the score 2; markers are not paired here.
std::size_t align_text_parts(const std::vector<PatternPart> &from,
                             const std::vector<PatternPart> &to, std::vector<std::size_t> &map) {
  TextAligner aligner(from, to);
  const auto &result = aligner.align(0, 0);
  map = result.map;
  map.resize(to.size(), no_part);
  return result.score;
}

// Works in two steps: the alignment pairs the Text parts and markers are then placed beside them,
// after which the settings are copied along the map. Parts without a partner keep what they have.
void carry_part_settings(PatternVariant &to, const PatternVariant &from) {
  std::vector<std::size_t> map;
  align_text_parts(from.parts, to.parts, map);
  const auto &source = from.parts;
  for (std::size_t k = 1; k + 1 < to.parts.size(); ++k) {
    const std::size_t left = map[k - 1];
    if (left == no_part || left + 1 >= source.size()) continue;
    if (to.parts[k].kind == Kind::Wild) {
      // A Wild also needs its right neighbour matched two places on, so that it fills the gap
      // between the same two texts; a Number needs just the left one.
      if (map[k + 1] == left + 2 && source[left + 1].kind == Kind::Wild) map[k] = left + 1;
    } else if (to.parts[k].kind == Kind::Number) {
      if (source[left + 1].kind == Kind::Number) map[k] = left + 1;
    }
  }
  for (std::size_t k = 0; k < to.parts.size(); ++k) {
    if (map[k] == no_part) continue;
    PatternPart &into = to.parts[k];
    const PatternPart &part = source[map[k]];
    if (into.kind != part.kind) continue;
    switch (into.kind) {
    case Kind::Text:
      if (into.inferred != part.inferred) break;
      into.keep_matched = part.keep_matched;
      into.typed_invalid = part.typed_invalid;
      // The typed text is copied only where it is in effect; under keep_matched the part keeps its
      // own.
      if (!part.keep_matched) into.typed = part.typed;
      break;
    // minimum is not copied: with a negative start, renumber_start falls back to the target's own
    // minimum.
    case Kind::Number:
      into.length = part.length;
      into.clear = part.clear;
      into.leading_zeros = part.leading_zeros;
      into.renumber = part.renumber;
      into.start = part.start;
      break;
    case Kind::Wild:
      into.length = part.length;
      into.truncate = part.truncate;
      into.find = part.find;
      into.replace = part.replace;
      into.case_type = part.case_type;
      break;
    }
  }
}

// Undoes what part_can_reset looks at, so that check is false afterwards; length, start, find and
// replace stay as they were.
void reset_part_settings(PatternPart &part) {
  if (part.kind == Kind::Wild) {
    part.case_type = CaseType::Unchanged;
    part.truncate = false;
  } else if (part.kind == Kind::Number) {
    part.clear = false;
    part.leading_zeros = LeadingZeros::NoChange;
    part.renumber = false;
  }
}

// A Wild is emptied by truncating it to length 0, a Number by its clear flag; part_can_clear_text
// is false from then on.
void clear_part_text(PatternPart &part) {
  if (part.kind == Kind::Wild) {
    part.truncate = true;
    part.length = 0;
  } else if (part.kind == Kind::Number) {
    part.clear = true;
  }
}

// Tests the same fields that reset_part_settings sets, so a setting added to one has to be added
// to the other.
bool part_can_reset(const PatternPart &part) {
  switch (part.kind) {
  case Kind::Wild:
    return part.case_type != CaseType::Unchanged || part.truncate;
  case Kind::Number:
    return part.clear || part.renumber || part.leading_zeros != LeadingZeros::NoChange;
  default:
    return false;
  }
}

// A Wild truncated to 8 units can still be cleared, and a length of 0 counts just while truncate
// is set.
bool part_can_clear_text(const PatternPart &part) {
  switch (part.kind) {
  case Kind::Wild:
    return !(part.truncate && part.length == 0);
  case Kind::Number:
    return !part.clear;
  default:
    return false;
  }
}

} // namespace tessaly
