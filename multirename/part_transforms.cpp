/*
 * Turns each matched part of a name into its piece of the new name, and checks the text typed for
 * a part. transform_part picks the rule by kind: typed text has its tags expanded, digits are
 * renumbered and padded, and wild text goes through replacement, truncation and case change. Tags
 * take one route for both uses: expand_part_tags dispatches on the first unit, and a null entry
 * makes the tag functions check the syntax and write nothing. Counters and renumbering saturate
 * instead of wrapping. The wildcard matcher at the end stands apart from the rest.
 */
#include "multirename/part_transforms.h"

#include "core/date_time_text.h"
#include "core/number_text.h"
#include "core/platform/locale_text.h"
#include "multirename/name_matching.h"

#include <algorithm>
#include <limits>

namespace tessaly {
namespace {

using Kind = PatternPart::Kind;
using View = std::u16string_view;

// Refused in typed text outside a tag. The "<" never gets as far as this list, since it opens a
// tag, but a stray ">" does.
constexpr View forbidden_name_units = u"\\/:*?\"<>|";

// Appends what fits below max_part_text and drops the rest. The early return matters because sizes
// are unsigned: with the limit already passed, the subtraction would wrap to a huge count.
void append_limited(std::u16string &out, View text) {
  if (out.size() >= max_part_text) return;
  out.append(text.substr(0, max_part_text - out.size()));
}

std::u16string decimal(std::uint64_t value) {
  return format_zero_padded(value, 0);
}

std::u16string padded(std::uint64_t value, std::int32_t width) {
  return format_zero_padded(value, width);
}

// Reads decimal digits at `at` (saturating at the largest value); false when
// there are none.
bool read_digits(View text, std::size_t &at, std::uint64_t &value) {
  const std::size_t from = at;
  value = 0;
  constexpr std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
  while (at < text.size() && is_digit(text[at])) {
    const unsigned digit = text[at++] - u'0';
    // Tested before multiplying, which could wrap. After 1844674407370955161 a 5 still fits
    // exactly, while a 6 saturates; later digits are consumed but leave the value there.
    value = value > (largest - digit) / 10 ? largest : value * 10 + digit;
  }
  // Without a digit the caller's position is unchanged and the value is 0, which size_tag uses as
  // its default width.
  return at > from;
}

// Computes start + step * index; start 10, step 5 and index 2 give 20. Each limit is tested by
// dividing or subtracting first, so nothing wraps on the way, and the zero check keeps the
// division defined.
std::uint64_t saturating_counter(std::uint64_t start, std::uint64_t step, std::uint64_t index) {
  constexpr std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
  if (index != 0 && step > largest / index) return largest;
  const std::uint64_t offset = step * index;
  return start > largest - offset ? largest : start + offset;
}

// The sign of b tells which limit could be crossed, and testing only that one keeps the comparison
// itself from overflowing.
std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
  constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t smallest = std::numeric_limits<std::int64_t>::min();
  if (b > 0 && a > largest - b) return largest;
  if (b < 0 && a < smallest - b) return smallest;
  return a + b;
}

// The smallest value has no positive counterpart, so -b would overflow for it and the case is
// worked out apart. With a of -1 the result is exactly the largest value; from 0 up it would
// exceed that and is held there.
std::int64_t saturating_subtract(std::int64_t a, std::int64_t b) {
  if (b == std::numeric_limits<std::int64_t>::min())
    return a >= 0 ? std::numeric_limits<std::int64_t>::max()
                  : a + std::numeric_limits<std::int64_t>::max() + 1;
  return saturating_add(a, -b);
}

// --- Date keywords ---------------------------------------------------------

enum class DateField {
  time_hms,
  time_hm,
  hour,
  minute,
  second,
  year4,
  month_name,
  day_name,
  month_abbr,
  day_abbr,
  year2,
  month2,
  day2,
  year,
  month,
  day,
  literal
};

struct DateKeyword {
  View word;
  DateField field;
};

// Tried in this order at each position; the first that fits wins.
constexpr DateKeyword date_keywords[] = {
    {u"timehms", DateField::time_hms}, {u"time", DateField::time_hm},
    {u"hour", DateField::hour},        {u"min", DateField::minute},
    {u"sec", DateField::second},       {u"yyyy", DateField::year4},
    {u"month", DateField::month_name}, {u"day", DateField::day_name},
    {u"mmm", DateField::month_abbr},   {u"ddd", DateField::day_abbr},
    {u"yy", DateField::year2},         {u"mm", DateField::month2},
    {u"dd", DateField::day2},          {u"y", DateField::year},
    {u"m", DateField::month},          {u"d", DateField::day},
};

// Left out of a written date, since the other units of a format go straight into the name: yyyy/mm
// gives 202405 for month 5 of 2024.
constexpr View dropped_format_units = u"\\\"%*/:<>?|";

void render_field(std::u16string &out, DateField field, const SystemTime &t) {
  // Names of the C library's default ("C") locale, which is English.
  const PictureLocale &names = en_us_picture_locale();
  switch (field) {
  case DateField::time_hms:
    out += padded(t.hour, 2) + padded(t.minute, 2) + padded(t.second, 2);
    break;
  case DateField::time_hm:
    out += padded(t.hour, 2) + padded(t.minute, 2);
    break;
  case DateField::hour:
    out += padded(t.hour, 2);
    break;
  case DateField::minute:
    out += padded(t.minute, 2);
    break;
  case DateField::second:
    out += padded(t.second, 2);
    break;
  case DateField::year4:
    out += padded(t.year, 4);
    break;
  case DateField::month_name:
    // Month 1 becomes index 0 and month 12 index 11; the remainder keeps even a month of 0 within
    // 0 to 11.
    out += names.month_names[(t.month + 11) % 12];
    break;
  case DateField::day_name:
    out += names.day_names[t.day_of_week % 7];
    break;
  case DateField::month_abbr:
    out += names.month_abbreviations[(t.month + 11) % 12];
    break;
  case DateField::day_abbr:
    out += names.day_abbreviations[t.day_of_week % 7];
    break;
  case DateField::year2:
    out += padded(t.year % 100, 2);
    break;
  case DateField::month2:
    out += padded(t.month, 2);
    break;
  case DateField::day2:
    out += padded(t.day, 2);
    break;
  case DateField::year:
    out += decimal(t.year);
    break;
  case DateField::month:
    out += decimal(t.month);
    break;
  case DateField::day:
    out += decimal(t.day);
    break;
  // format_tag_date writes kept units itself, so this case only completes the switch.
  case DateField::literal:
    break;
  }
}

// --- Tags --------------------------------------------------------------------

bool size_tag(View text, std::size_t at, const Filename *entry, std::u16string &out) {
  // After the colon both the width and the unit letter may be missing, so <S>, <S:5> and <S:5K>
  // are all accepted.
  std::uint64_t width = 0;
  char16_t unit = 0;
  if (at < text.size() && text[at] == u':') {
    ++at;
    read_digits(text, at, width);
    if (at < text.size() && text[at] != u'>') {
      const char16_t letter = text[at] >= u'a' && text[at] <= u'z' ? text[at] - 32 : text[at];
      if (View(u"KBMGA").find(letter) == View::npos) return false;
      unit = letter;
      ++at;
    }
  }
  if (at >= text.size() || text[at] != u'>') return false;
  // The syntax has been checked in full by now, so a check without an entry gives the same verdict
  // as a real expansion.
  if (!entry) return true;
  const std::uint64_t size = entry->size;
  // Rounds up without adding to the size first, which could wrap: at shift 10, 1025 bytes give 1 +
  // 1 = 2, 1024 give 1 and 0 stays 0.
  const auto rounded_up = [size](unsigned shift) {
    const std::uint64_t scale = std::uint64_t(1) << shift;
    return size / scale + (size % scale != 0);
  };
  std::uint64_t value = size;
  View suffix;
  switch (unit) {
  case u'K':
  case u'B':
    value = rounded_up(10);
    break;
  case u'M':
    value = rounded_up(20);
    break;
  case u'G':
    value = rounded_up(30);
    break;
  case u'A':
    // The automatic unit is the one choice that writes its letter: 500 bytes give 500B, and
    // 1500000 bytes, rounded up, give 2M.
    if (size < 1024) {
      suffix = u"B";
    } else if (size < 1048576) {
      value = rounded_up(10);
      suffix = u"K";
    } else if (size < 1073741824) {
      value = rounded_up(20);
      suffix = u"M";
    } else {
      value = rounded_up(30);
      suffix = u"G";
    }
    break;
  default:
    break;
  }
  append_limited(out, format_padded_number(value, width) + std::u16string(suffix));
  return true;
}

// Writes the last folder of the path, found between its final two backslashes: "C:\Photos\Trip\"
// gives "Trip". This relies on the path ending in a backslash.
bool folder_tag(View text, std::size_t at, const Filename *entry, std::u16string &out) {
  if (at >= text.size() || text[at] != u'>') return false;
  if (!entry || !entry->folder) return true;
  const View path = entry->folder->path;
  // A shorter path would make last - 1 below wrap around.
  if (path.size() < 2) return true;
  const std::size_t last = path.size() - 1; // the trailing "\"
  const std::size_t before = path.rfind(u'\\', last - 1);
  if (before == View::npos) return true; // a drive root
  append_limited(out, path.substr(before + 1, last - before - 1));
  return true;
}

// Writes the matched text of part n, counted from 1, before any transformation. With "IMG_" and
// "0042" matched, <N:2> gives 0042. A number of 0, or one past the last part, is valid but writes
// nothing.
bool part_tag(View text, std::size_t at, const MatchResult *result, const Filename *entry,
              std::u16string &out) {
  if (at >= text.size() || text[at] != u':') return false;
  ++at;
  std::uint64_t n = 0;
  if (!read_digits(text, at, n) || n > 260) return false;
  if (at >= text.size() || text[at] != u'>') return false;
  if (!entry || !result || n == 0) return true;
  std::uint64_t counted = 0;
  for (const auto &matched : *result) {
    // Empty Text parts are not counted, so they do not shift the numbers of the parts after them.
    if (matched.part->kind == Kind::Text && matched.part->inferred.empty()) continue;
    if (++counted == n) {
      append_limited(out, matched.text);
      break;
    }
  }
  return true;
}

// Reads start, then optionally a comma and step, a colon and width, and an F for counting within
// the folder. <10,5:3> on an entry whose row is 2 gives 10 + 5 * 2 = 20, written as 020.
bool counter_tag(View text, std::size_t at, const Filename *entry, std::u16string &out) {
  std::uint64_t start = 0, step = 1, width = 0;
  if (!read_digits(text, at, start)) return false;
  if (at < text.size() && text[at] == u',') {
    ++at;
    if (!read_digits(text, at, step)) return false;
  }
  if (at < text.size() && text[at] == u':') {
    ++at;
    if (!read_digits(text, at, width)) return false;
  }
  bool per_folder = false;
  if (at < text.size() && (text[at] == u'F' || text[at] == u'f')) {
    per_folder = true;
    ++at;
  }
  if (at >= text.size() || text[at] != u'>') return false;
  if (!entry) return true;
  const std::uint64_t index = per_folder ? entry->row_in_folder : entry->row;
  append_limited(out, format_padded_number(saturating_counter(start, step, index), width));
  return true;
}

bool date_tag(View text, std::size_t at, std::uint64_t file_time, const Filename *entry,
              std::u16string &out) {
  if (at >= text.size()) return false;
  View format = u"yyyymmdd";
  if (text[at] == u':') {
    const std::size_t close = text.find(u'>', at + 1);
    // A colon promises a format, so <D:> is refused, while <D> falls back to the default above.
    if (close == View::npos || close == at + 1) return false;
    format = text.substr(at + 1, close - at - 1);
  } else if (text[at] != u'>') {
    return false;
  }
  if (entry) append_limited(out, format_tag_date(file_time, format));
  return true;
}

} // namespace

// The width is capped before the cast, since a typed one can be far beyond 32 bits.
std::u16string format_padded_number(std::uint64_t value, std::uint64_t width) {
  return padded(value, std::int32_t(std::min<std::uint64_t>(width, 255)));
}

// Splits the format first and converts the time only if there is something to write. Keywords are
// lower case and found anywhere, even inside other words, so an m, d or y meant literally becomes
// a field.
std::u16string format_tag_date(std::uint64_t file_time, std::u16string_view format) {
  // The format as fields and kept units; an empty one writes nothing.
  std::vector<std::pair<DateField, char16_t>> pieces;
  for (std::size_t at = 0; at < format.size();) {
    const auto keyword =
        std::find_if(std::begin(date_keywords), std::end(date_keywords), [&](const DateKeyword &k) {
          return format.substr(at, k.word.size()) == k.word;
        });
    if (keyword != std::end(date_keywords)) {
      pieces.emplace_back(keyword->field, 0);
      at += keyword->word.size();
      continue;
    }
    if (dropped_format_units.find(format[at]) == View::npos)
      pieces.emplace_back(DateField::literal, format[at]);
    ++at;
  }
  if (pieces.empty()) return {};
  SystemTime local;
  // A time that cannot be converted, or falls before 1900, leaves the whole date empty, its kept
  // units included.
  if (!::platform::file_time_to_local_system_time(file_time, local) || local.year < 1900) return {};
  std::u16string out;
  for (const auto &[field, unit] : pieces) {
    if (field == DateField::literal) {
      out += unit;
    } else {
      render_field(out, field, local);
    }
  }
  return out;
}

// Expands one tag; position must stand just after its "<". A false return means the tag is
// malformed.
bool expand_part_tags(std::u16string_view text, std::size_t &position, const Filename *entry,
                      const MatchResult *result, std::u16string &out) {
  const std::size_t at = position;
  const std::size_t stop = text.find_first_of(u"<>", at);
  // Set before the tag is read, so the caller moves on even when it is malformed: past the closing
  // ">", or to the next "<" or the end if that comes first. In "a<5>b" it goes from 2 to 4.
  position = stop == View::npos ? text.size() : text[stop] == u'>' ? stop + 1 : stop;
  if (at >= text.size()) return false;
  switch (text[at]) {
  case u'D':
  case u'd':
    return date_tag(text, at + 1, entry ? entry->date : 0, entry, out);
  case u'C':
  case u'c':
    return date_tag(text, at + 1, entry ? entry->created : 0, entry, out);
  case u'S':
  case u's':
    return size_tag(text, at + 1, entry, out);
  case u'F':
  case u'f':
    return folder_tag(text, at + 1, entry, out);
  case u'N':
  case u'n':
    return part_tag(text, at + 1, result, entry, out);
  default:
    // A counter has no letter, so its first digit is at `at` itself and must not be skipped.
    return counter_tag(text, at, entry, out);
  }
}

std::u16string expand_text_part(const PatternPart &part, const Filename &entry,
                                const MatchResult *result) {
  std::u16string out;
  const View typed = part.typed;
  for (std::size_t at = 0; at < typed.size();) {
    if (typed[at] == u'<') {
      ++at;
      // The verdict is not needed here: a malformed tag adds nothing, and the loop goes on from
      // the new position.
      expand_part_tags(typed, at, &entry, result, out);
    } else {
      if (out.size() < max_part_text) out += typed[at];
      ++at;
    }
  }
  return out;
}

// Renumbering comes before the zero rules, so these work on the new number. The result can have
// more digits than were matched.
std::u16string transform_number_part(const PatternPart &part, std::u16string_view digits) {
  if (part.clear) return {};
  std::u16string text(digits);
  if (part.renumber) {
    const std::int64_t value = read_decimal(digits);
    // Keeps the distance from the smallest number: 7 with a minimum of 5 and a start of 100
    // becomes 102.
    const std::int64_t renumbered =
        saturating_add(saturating_subtract(value, part.minimum), renumber_start(part));
    text = renumbered < 0 ? std::u16string(u"0") : decimal(std::uint64_t(renumbered));
    // Leading zeros in the old name mean a fixed width, so the new number is filled up to it: 0007
    // renumbered to 102 becomes 0102.
    if (part.leading_zeros == LeadingZeros::NoChange && !digits.empty() && digits.front() == u'0' &&
        text.size() < digits.size())
      text.insert(0, digits.size() - text.size(), u'0');
  }
  if (part.leading_zeros == LeadingZeros::MakeDigits) {
    const std::size_t width = std::size_t(std::clamp(part.length, 1, max_number_digits));
    if (text.size() < width) {
      text.insert(0, width - text.size(), u'0');
    } else {
      std::size_t zeros = 0;
      // Only zeros are cut, and only down to the width: at 3 digits, 00012 becomes 012, but 12345
      // stays whole.
      while (text.size() - zeros > width && text[zeros] == u'0')
        ++zeros;
      text.erase(0, zeros);
    }
  } else if (part.leading_zeros == LeadingZeros::Remove) {
    // A number of zeros alone keeps one, so that it does not vanish.
    const std::size_t first = text.find_first_not_of(u'0');
    text = first == std::u16string::npos ? std::u16string(u"0") : text.substr(first);
  }
  return text;
}

// The order matters: truncation counts the units left after replacement, and the case change sees
// only what truncation kept.
std::u16string transform_wild_part(const PatternPart &part, std::u16string_view matched) {
  std::u16string text;
  // An empty search text would match at each position without moving on, so it means no
  // replacement.
  if (part.find.empty()) {
    text = matched;
  } else {
    // Scans left to right and never searches the replacement again: "aaa" with "aa" replaced by
    // "b" gives "ba".
    for (std::size_t at = 0; at < matched.size() && text.size() < max_part_text;) {
      if (matched.substr(at, part.find.size()) == part.find) {
        append_limited(text, part.replace);
        at += part.find.size();
      } else {
        text += matched[at++];
      }
    }
  }
  if (part.truncate)
    text.resize(part.length <= 0 ? 0 : std::min(text.size(), std::size_t(part.length)));
  if (part.case_type != CaseType::Unchanged) text = CaseConverter(part.case_type).convert(text);
  return text;
}

std::u16string transform_part(const MatchedPart &matched, const Filename &entry,
                              const MatchResult &result) {
  const PatternPart &part = *matched.part;
  switch (part.kind) {
  case Kind::Text:
    // The whole result goes along so that a <N:2> tag can reach any part, even one after this.
    return part.keep_matched ? matched.text : expand_text_part(part, entry, &result);
  case Kind::Number:
    return transform_number_part(part, matched.text);
  case Kind::Wild:
    return transform_wild_part(part, matched.text);
  }
  return matched.text;
}

// Text, flag and verdict must change together. The check reads part.typed because `text` has been
// moved from by then.
void set_typed_text(PatternPart &part, std::u16string text) {
  part.typed = std::move(text);
  part.keep_matched = false;
  part.typed_invalid = !is_valid_part_text(part.typed);
}

bool is_valid_part_text(std::u16string_view text) {
  // No name may hold a control character, and a tag's inside (a date
  // format) is copied into the name too: none anywhere in the text.
  if (std::any_of(text.begin(), text.end(), [](char16_t unit) { return unit < 0x20; }))
    return false;
  std::u16string ignored;
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] == u'<') {
      ++at;
      // With neither entry nor result this only checks the syntax, and `ignored` stays empty. The
      // position jumps past the tag, so the forbidden units are looked for outside tags alone.
      if (!expand_part_tags(text, at, nullptr, nullptr, ignored)) return false;
    } else {
      if (forbidden_name_units.find(text[at]) != View::npos) return false;
      ++at;
    }
  }
  return true;
}

namespace {

// Matches with backtracking at each "*", remembering the pairs of pattern and text positions that
// failed, so that several stars do not try the same pair over and over.
class WildcardMatcher {
public:
  WildcardMatcher(View pattern, View text)
      : pattern_(pattern), text_(text), failed_((pattern.size() + 1) * (text.size() + 1), false) {}

  // Only failures are stored, since a success returns straight up through all the callers. The
  // table has one slot for each pair, both end positions included.
  bool match(std::size_t p, std::size_t t) {
    const std::size_t slot = p * (text_.size() + 1) + t;
    if (failed_[slot]) return false;
    if (match_uncached(p, t)) return true;
    failed_[slot] = true;
    return false;
  }

private:
  bool match_uncached(std::size_t p, std::size_t t) {
    while (p < pattern_.size() && t < text_.size()) {
      const char16_t unit = pattern_[p];
      switch (unit) {
      case u'*':
        if (p + 1 == pattern_.size()) return true;
        for (std::size_t from = t; from < text_.size(); ++from)
          if (match(p + 1, from)) return true;
        return false;
      case u'?':
        ++p;
        ++t;
        break;
      case u'#':
        if (!is_digit(text_[t])) return false;
        // Takes the whole run of digits and never gives one back, so "#1" does not match "21".
        while (t < text_.size() && is_digit(text_[t]))
          ++t;
        ++p;
        break;
      case u'/':
        // Takes nothing from the text.
        ++p;
        break;
      case u'\\':
        // The unit after a backslash stands for itself, so "\*" matches a real star.
        if (++p >= pattern_.size()) break;
        if (pattern_[p] != text_[t]) return false;
        ++p;
        ++t;
        break;
      default:
        if (unit != text_[t]) return false;
        ++p;
        ++t;
        break;
      }
    }
    if (t < text_.size()) return false;
    // With the text used up, the pattern may still hold units that can match nothing; anything
    // else left over fails.
    while (p < pattern_.size() && (pattern_[p] == u'*' || pattern_[p] == u'/'))
      ++p;
    return p == pattern_.size();
  }

  View pattern_;
  View text_;
  std::vector<bool> failed_;
};

} // namespace

bool wildcard_match(std::u16string_view pattern, std::u16string_view text) {
  return WildcardMatcher(pattern, text).match(0, 0);
}

} // namespace tessaly
