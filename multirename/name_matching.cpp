#include "multirename/name_matching.h"

#include "multirename/part_transforms.h"

#include <limits>

namespace tessaly {
namespace {

using Kind = PatternPart::Kind;

// The recursion of match_name_parts with the (part, position) pairs known to
// fail, so that several Wild parts never retry the same split twice.
class Matcher {
public:
  Matcher(std::u16string_view text, const std::vector<PatternPart> &parts)
      : text_(text), parts_(parts), failed_((parts.size() + 1) * (text.size() + 1), false) {}

  bool match(std::size_t k, std::size_t at, MatchResult &result) {
    if (failed_[k * (text_.size() + 1) + at]) return false;
    if (match_uncached(k, at, result)) return true;
    failed_[k * (text_.size() + 1) + at] = true;
    return false;
  }

private:
  bool match_uncached(std::size_t k, std::size_t at, MatchResult &result) {
    for (; k < parts_.size(); ++k) {
      const PatternPart &part = parts_[k];
      const std::u16string_view rest = text_.substr(at);
      switch (part.kind) {
      case Kind::Text:
        if (rest.substr(0, part.inferred.size()) != part.inferred) return false;
        result.push_back({&part, part.inferred});
        at += part.inferred.size();
        break;
      case Kind::Number: {
        std::size_t run = 0;
        while (run < rest.size() && run < max_number_run && is_digit(rest[run]))
          ++run;
        if (run == 0) return false;
        result.push_back({&part, std::u16string(rest.substr(0, run))});
        at += run;
        break;
      }
      case Kind::Wild:
        return match_wild(k, at, result);
      }
    }
    return at == text_.size();
  }

  bool match_wild(std::size_t k, std::size_t at, MatchResult &result) {
    const PatternPart &part = parts_[k];
    const std::u16string_view rest = text_.substr(at);
    if (part.extension_part && (rest.empty() || rest.front() != u'.')) return false;
    const std::size_t least = part.min_chars > 0 ? std::size_t(part.min_chars) : 0;
    if (rest.size() < least) return false;
    for (std::size_t taken = least;; ++taken) {
      MatchResult attempt = result;
      attempt.push_back({&part, std::u16string(rest.substr(0, taken))});
      if (match(k + 1, at + taken, attempt)) {
        result = std::move(attempt);
        return true;
      }
      if (part.fixed_length || taken >= rest.size()) return false;
    }
  }

  std::u16string_view text_;
  const std::vector<PatternPart> &parts_;
  std::vector<bool> failed_;
};

} // namespace

bool match_name_parts(std::u16string_view text, const std::vector<PatternPart> &parts,
                      std::size_t first, MatchResult &result) {
  if (first > parts.size()) return false;
  Matcher matcher(text, parts);
  return matcher.match(first, 0, result);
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
  for (const auto &folder : model.folders) {
    if (!folder->entries) continue;
    for (const auto &entry : *folder->entries)
      if (entry->included) update_part_minimums(variant, *entry, minimums);
  }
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
