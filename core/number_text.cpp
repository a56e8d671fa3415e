// Number text and the pure string work on Windows paths.
#include "core/number_text.h"

#include <array>

#include "core/platform/locale_text.h"
#include "core/unicode_tables.h"

namespace {

// Builds decimal text and takes Windows paths apart as plain strings, without asking the file
// system. The number functions share one digit writer, which gets the magnitude and the sign
// apart; grouping and zero padding then work on the finished text. The path functions rest on the
// last backslash and the last dot, and the WidePath members at the end store the result in place
// of their path and return themselves, so calls can be chained.
std::u16string decimal(std::uint64_t magnitude, bool negative) {
  // A 64-bit magnitude has at most 20 digits, which leaves room for the sign; the text is filled
  // from the end backwards.
  std::array<char16_t, 24> digits{};
  std::size_t pos = digits.size();
  // The body runs once before the test, so that zero gives "0" and not an empty text.
  do {
    digits[--pos] = static_cast<char16_t>(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) digits[--pos] = u'-';
  return std::u16string(digits.data() + pos, digits.size() - pos);
}

std::u16string signed_with_thousands(std::int64_t value) {
  // Negate in unsigned arithmetic so the most negative value comes out right.
  const std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  return insert_thousands_separators(decimal(magnitude, value < 0));
}

constexpr char16_t backslash = u'\\';

std::size_t last_backslash(std::u16string_view path) {
  return path.rfind(backslash);
}

// Case-insensitive ASCII comparison for device names.
bool equals_ascii_nocase(const std::u16string &text, const char *ascii) {
  std::size_t i = 0;
  for (; ascii[i] != '\0'; ++i) {
    if (i >= text.size() || unicode::to_upper(text[i]) != static_cast<char16_t>(ascii[i]))
      return false;
  }
  // Reaching the end of the device name is not enough: "CONX" agrees with "CON" for three letters
  // but is longer.
  return i == text.size();
}

bool is_reserved_device_name(const std::u16string &name) {
  // Windows reserves these names whatever extension follows them, and
  // ignores spaces between the name and its extension ("CON .txt").
  std::u16string base = name.substr(0, name.find(u'.'));
  // When the base is empty or all spaces the search gives npos, and adding 1 wraps to 0, so the
  // whole text is erased.
  base.erase(base.find_last_not_of(u' ') + 1);
  for (const char *device : {"CON", "PRN", "AUX", "NUL"}) {
    if (equals_ascii_nocase(base, device)) return true;
  }
  // Exactly one digit from 1 to 9 may follow the stem: "com7.txt" is reserved, while "COM0" and
  // "COM10" are not.
  if (base.size() == 4 && base[3] >= u'1' && base[3] <= u'9') {
    const std::u16string stem = base.substr(0, 3);
    if (equals_ascii_nocase(stem, "COM") || equals_ascii_nocase(stem, "LPT")) return true;
  }
  return false;
}

} // namespace

std::u16string format_with_thousands(std::int32_t value) {
  return signed_with_thousands(value);
}
std::u16string format_with_thousands(std::int64_t value) {
  return signed_with_thousands(value);
}
std::u16string format_with_thousands(std::uint32_t value) {
  return insert_thousands_separators(decimal(value, false));
}
std::u16string format_with_thousands(std::uint64_t value) {
  return insert_thousands_separators(decimal(value, false));
}

std::u16string insert_thousands_separators(const std::u16string &digits) {
  return insert_thousands_separators(digits, platform::locale_thousands_separator());
}

std::u16string insert_thousands_separators(const std::u16string &digits,
                                           const std::u16string &separator) {
  const std::size_t n = digits.size();
  if (n == 0) return {};
  // The first group takes what is left over from the threes: "1234567" has 7 units, so it starts
  // with "1", and "234" and "567" follow.
  std::size_t first = n % 3 == 0 ? 3 : n % 3;
  // The sign joins a full group of three digits: "-123,456", not "-,123,456".
  if (digits[0] == u'-' && n % 3 == 1) first = 4;
  // Matters for a lone "-", where the sign rule above sets 4 for a text of one unit.
  if (first > n) first = n;
  std::u16string out;
  out.reserve(n + (n / 3) * separator.size());
  out.append(digits, 0, first);
  for (std::size_t pos = first; pos < n; pos += 3) {
    out += separator;
    out.append(digits, pos, 3);
  }
  return out;
}

std::u16string format_zero_padded(std::uint32_t value, std::int32_t width) {
  return format_zero_padded(static_cast<std::uint64_t>(value), width);
}

std::u16string format_zero_padded(std::uint64_t value, std::int32_t width) {
  std::u16string text = decimal(value, false);
  pad_with_zeros(text, width);
  return text;
}

void pad_with_zeros(std::u16string &text, std::int32_t width) {
  // Subtracted as signed 64-bit values, so a negative width or a text longer than the width gives
  // a count below zero instead of wrapping to a huge one.
  const std::int64_t missing =
      static_cast<std::int64_t>(width) - static_cast<std::int64_t>(text.size());
  if (missing > 0) text.insert(0, static_cast<std::size_t>(missing), u'0');
}

std::size_t find_extension_pos(std::u16string_view path) {
  const std::size_t dot = path.rfind(u'.');
  if (dot == std::u16string::npos) return npos_in_path;
  const std::size_t slash = last_backslash(path);
  // A dot before the last backslash belongs to a folder: "C:\a.b\c" has no extension.
  if (slash != std::u16string::npos && dot < slash) return npos_in_path;
  return dot;
}

std::u16string get_extension(std::u16string_view path) {
  const std::size_t pos = find_extension_pos(path);
  return pos == npos_in_path ? std::u16string() : std::u16string(path.substr(pos));
}

std::u16string remove_extension(const std::u16string &path) {
  const std::size_t pos = find_extension_pos(path);
  return pos == npos_in_path ? path : path.substr(0, pos);
}

std::u16string replace_extension(const std::u16string &path, const std::u16string &suffix) {
  // The suffix is joined as it stands, so it must bring its own dot: "a.txt" with "bak" gives
  // "abak".
  return remove_extension(path) + suffix;
}

std::u16string get_file_name(const std::u16string &path) {
  const std::size_t slash = last_backslash(path);
  // A path that ends with a backslash gives an empty name.
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

std::u16string get_file_stem(const std::u16string &path) {
  // A name that starts with its only dot, such as ".profile", counts as all extension, so its stem
  // is empty.
  return remove_extension(get_file_name(path));
}

std::u16string get_parent_path(const std::u16string &path) {
  const std::size_t slash = last_backslash(path);
  // The cut falls before the backslash, so "C:\x" gives "C:" and not the drive root.
  return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

std::u16string replace_file_name(const std::u16string &path, const std::u16string &name) {
  const std::size_t slash = last_backslash(path);
  // Keeps the backslash, unlike get_parent_path, so the new name can follow directly.
  return slash == std::u16string::npos ? name : path.substr(0, slash + 1) + name;
}

std::u16string append_path(const std::u16string &path, const std::u16string &name) {
  if (name.empty()) return path;
  if (path.empty()) return name;
  // A drive root ("C:\") already ends with its separator; a second one would
  // make "C:\\x", which names a different path in string comparisons.
  if (path.back() == backslash) return path + name;
  return path + backslash + name;
}

bool is_valid_file_name(const std::u16string &name) {
  if (name.empty() || name.size() > 255) return false;
  for (char16_t unit : name) {
    // Control characters are refused here, ahead of the punctuation listed in the switch.
    if (unit < 0x20) return false;
    switch (unit) {
    case u'"':
    case u'*':
    case u'/':
    case u':':
    case u'<':
    case u'>':
    case u'?':
    case u'\\':
    case u'|':
      return false;
    default:
      break;
    }
  }
  // Windows strips a trailing dot or space when it creates the entry, so the
  // name would silently change (and "a." would land on "a").
  if (name.back() == u'.' || name.back() == u' ') return false;
  return !is_reserved_device_name(name);
}

WidePath &WidePath::replace_file_name(const std::u16string &name) {
  // The leading :: reaches the free function; without it the member of the same name would hide
  // it.
  path_ = ::replace_file_name(path_, name);
  return *this;
}

WidePath &WidePath::replace_extension(const std::u16string &suffix) {
  path_ = ::replace_extension(path_, suffix);
  return *this;
}

WidePath &WidePath::append(const std::u16string &name) {
  path_ = append_path(path_, name);
  return *this;
}
