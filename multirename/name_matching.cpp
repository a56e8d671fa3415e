#include "multirename/name_matching.h"

#include "multirename/part_transforms.h"

#include <algorithm>
#include <array>
#include <limits>

namespace tessaly {
namespace {

using Kind = PatternPart::Kind;

// Which (part, position) pairs can match the rest of the text, worked out
// from the last part back, so that Wild parts never retry a split: each
// position is decided once per part, and a Wild part finds the fewest units
// that let the rest match from the next position that can. One table holds,
// for each part and position, the first position from there on where the
// part can match the rest (the position itself when it can).
class Matcher {
public:
  Matcher(std::u16string_view text, const std::vector<PatternPart> &parts, std::size_t first)
      : text_(text), parts_(parts), first_(first), width_(text.size() + 1) {
    // Both tables in one block, on the stack for names of usual length. Not
    // in a thread_local buffer: the C++ runtime keeps a library loaded while
    // a thread holds thread_local objects of it, and the host's thread
    // outlives the dialog.
    const std::size_t table = (parts.size() + 1 - first) * width_;
    std::uint32_t *cells = local_cells_.data();
    if (table + width_ > local_cells_.size()) {
      heap_cells_.resize(table + width_);
      cells = heap_cells_.data();
    }
    next_ = cells;
    digits_end_ = cells + table;
    std::fill(next_, next_ + table, none);
    // Where the digit run at each position ends; a non-digit ends it at once.
    digits_end_[text.size()] = std::uint32_t(text.size());
    for (std::size_t p = text.size(); p-- > 0;)
      digits_end_[p] = is_digit(text[p]) ? digits_end_[p + 1] : std::uint32_t(p);
    fill();
  }

  Matcher(const Matcher &) = delete;
  Matcher &operator=(const Matcher &) = delete;

  bool match(MatchResult &result) const {
    std::size_t at = 0;
    const bool fits = can(first_, 0);
    for (std::size_t k = first_; k < parts_.size(); ++k) {
      const std::size_t taken = fits ? take(k, at) : local_take(k, at);
      if (taken == none) break;
      result.push_back({&parts_[k], std::u16string(text_.substr(at, taken))});
      at += taken;
    }
    return fits;
  }

private:
  static constexpr std::uint32_t none = std::uint32_t(-1);

  std::uint32_t *row(std::size_t k) const { return next_ + (k - first_) * width_; }
  bool can(std::size_t k, std::size_t at) const { return row(k)[at] == at; }

  std::size_t number_run(std::size_t at) const {
    return std::min<std::size_t>(digits_end_[at] - at, max_number_run);
  }

  // What a Text or Number part takes at `at` by its own rule; none for a Wild
  // part or a mismatch.
  std::size_t local_take(std::size_t k, std::size_t at) const {
    const PatternPart &part = parts_[k];
    if (part.kind == Kind::Text)
      return text_.substr(at, part.inferred.size()) == part.inferred ? part.inferred.size() : none;
    if (part.kind == Kind::Number) {
      const std::size_t run = number_run(at);
      return run ? run : none;
    }
    return none;
  }

  // What part k takes at `at` so that the rest matches too; none when it cannot.
  std::size_t take(std::size_t k, std::size_t at) const {
    const PatternPart &part = parts_[k];
    if (part.kind != Kind::Wild) {
      const std::size_t taken = local_take(k, at);
      return taken != none && can(k + 1, at + taken) ? taken : none;
    }
    if (part.extension_part) {
      // The differing extensions, the dot included; a name without one has
      // an empty extension.
      if (at == text_.size()) return 0;
      if (text_[at] != u'.') return none;
    }
    const std::size_t least = part.min_chars > 0 ? std::size_t(part.min_chars) : 0;
    if (text_.size() - at < least) return none;
    if (part.fixed_length) return can(k + 1, at + least) ? least : none;
    const std::uint32_t from = row(k + 1)[at + least];
    return from == none ? none : from - at;
  }

  void fill() {
    const std::size_t count = parts_.size();
    // After the last part only the end of the text will do.
    std::fill(row(count), row(count) + width_, std::uint32_t(text_.size()));
    for (std::size_t k = count; k-- > first_;) {
      const PatternPart &part = parts_[k];
      std::uint32_t *here = row(k);
      const std::uint32_t *after = row(k + 1);
      std::uint32_t later = none;
      // The common parts get a loop of their own; the rest ask take().
      const bool plain_wild = part.kind == Kind::Wild && !part.extension_part &&
                              !part.fixed_length && part.min_chars <= 0;
      const bool empty_text = part.kind == Kind::Text && part.inferred.empty();
      for (std::size_t at = width_; at-- > 0;) {
        bool fits;
        if (plain_wild) {
          fits = after[at] != none;
        } else if (empty_text) {
          fits = after[at] == at;
        } else if (part.kind == Kind::Number) {
          const std::size_t run = number_run(at);
          fits = run && after[at + run] == at + run;
        } else {
          fits = take(k, at) != none;
        }
        if (fits) later = std::uint32_t(at);
        here[at] = later;
      }
    }
  }

  std::u16string_view text_;
  const std::vector<PatternPart> &parts_;
  std::size_t first_;
  std::size_t width_;
  std::array<std::uint32_t, 4096> local_cells_; // 16 KB; every cell used is written first
  std::vector<std::uint32_t> heap_cells_;
  std::uint32_t *next_ = nullptr;
  std::uint32_t *digits_end_ = nullptr;
};

} // namespace

bool match_name_parts(std::u16string_view text, const std::vector<PatternPart> &parts,
                      std::size_t first, MatchResult &result) {
  if (first > parts.size()) return false;
  return Matcher(text, parts, first).match(result);
}

NameSplit split_for_variant(const PatternVariant &variant, const Filename &entry) {
  const std::u16string_view name = entry.name;
  if (variant.extension_in_pattern) return {name, {}};
  const auto dot = extension_start(name);
  if (dot == std::u16string_view::npos) return {name, {}};
  return {name.substr(0, dot), name.substr(dot)};
}

std::u16string join_transformed_parts(const MatchResult &result, const Filename &entry) {
  std::u16string joined;
  for (const auto &matched : result)
    joined += transform_part(matched, entry, result);
  return joined;
}

bool compute_new_name(const PatternVariant &variant, Filename &entry) {
  const NameSplit split = split_for_variant(variant, entry);
  MatchResult result;
  if (!match_name_parts(split.matched, variant.parts, 0, result)) {
    entry.new_name = entry.name;
    return false;
  }
  entry.new_name = join_transformed_parts(result, entry);
  entry.new_name += split.extension;
  return true;
}

std::int64_t read_decimal(std::u16string_view digits) {
  constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
  std::int64_t value = 0;
  for (char16_t unit : digits) {
    if (!is_digit(unit)) break;
    const int digit = unit - u'0';
    if (value > (largest - digit) / 10) return largest;
    value = value * 10 + digit;
  }
  return value;
}

void update_part_minimums(const PatternVariant &variant, const Filename &entry,
                          std::vector<std::int64_t> &minimums) {
  const NameSplit split = split_for_variant(variant, entry);
  MatchResult result;
  if (!match_name_parts(split.matched, variant.parts, 0, result)) return;
  std::size_t k = 0;
  for (const auto &matched : result) {
    if (matched.part->kind != Kind::Number) continue;
    const std::int64_t value = read_decimal(matched.text);
    if (k < minimums.size()) {
      minimums[k] = std::min(minimums[k], value);
    } else {
      minimums.push_back(value);
    }
    ++k;
  }
}

bool refresh_part_minimums(PatternVariant &variant, const RenameModel &model) {
  std::vector<std::int64_t> minimums;
  for_each_entry(model, [&](const Filename &entry) {
    if (entry.included) update_part_minimums(variant, entry, minimums);
  });
  bool changed = false;
  std::size_t k = 0;
  for (auto &part : variant.parts) {
    if (part.kind != Kind::Number) continue;
    if (k >= minimums.size()) break;
    if (part.minimum != minimums[k]) changed = true;
    part.minimum = minimums[k++];
  }
  return changed;
}

} // namespace tessaly
