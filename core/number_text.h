// Number text (thousands separators, zero padding) and the pure string work on
// Windows paths. The backslash is the only separator known here; a forward
// slash is an ordinary character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

// --- Number text -----------------------------------------------------------

// Decimal text with the user's thousands separator between groups of three.
std::u16string format_with_thousands(std::int32_t value);
std::u16string format_with_thousands(std::uint32_t value);
std::u16string format_with_thousands(std::int64_t value);
std::u16string format_with_thousands(std::uint64_t value);

// Groups a decimal text (optionally beginning with '-') with the user's
// separator. The text is not checked for digits.
std::u16string insert_thousands_separators(const std::u16string &digits);
// The same with an explicit separator (inserted whole, whatever its length).
std::u16string insert_thousands_separators(const std::u16string &digits,
                                           const std::u16string &separator);

// Decimal text with leading zeros up to width; a width at or below the text's
// length (or negative) leaves it unchanged.
std::u16string format_zero_padded(std::uint32_t value, std::int32_t width);
std::u16string format_zero_padded(std::uint64_t value, std::int32_t width);
void pad_with_zeros(std::u16string &text, std::int32_t width);

// --- Path text -------------------------------------------------------------

inline constexpr std::size_t npos_in_path = static_cast<std::size_t>(-1);

// Position of the dot that starts the extension of the last component, or
// npos_in_path.
std::size_t find_extension_pos(std::u16string_view path);
std::u16string get_extension(std::u16string_view path); // with its dot
std::u16string remove_extension(const std::u16string &path);
std::u16string replace_extension(const std::u16string &path, const std::u16string &suffix);
std::u16string get_file_name(const std::u16string &path);
std::u16string get_file_stem(const std::u16string &path);
std::u16string get_parent_path(const std::u16string &path);
std::u16string replace_file_name(const std::u16string &path, const std::u16string &name);
// Joins with one backslash; a path that already ends with one (a drive root
// such as "C:\") gets no second one.
std::u16string append_path(const std::u16string &path, const std::u16string &name);

// 1 to 255 code units, none of the characters Windows refuses in a name, not
// a reserved device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with or without
// extension) and not ending in a dot or a space.
bool is_valid_file_name(const std::u16string &name);

// A path held as a value, with the path operations above as members.
class WidePath {
public:
  WidePath() = default;
  explicit WidePath(std::u16string path) : path_(std::move(path)) {}

  const std::u16string &str() const { return path_; }

  std::u16string extension() const { return get_extension(path_); }
  std::u16string file_name() const { return get_file_name(path_); }
  std::u16string stem() const { return get_file_stem(path_); }
  std::u16string without_extension() const { return remove_extension(path_); }
  std::u16string parent_path() const { return get_parent_path(path_); }
  // The long-path forms and the existence test; exists() asks the file system.
  std::u16string with_long_path_prefix() const;
  std::u16string without_long_path_prefix() const;
  bool exists() const;

  WidePath &replace_file_name(const std::u16string &name);
  WidePath &replace_extension(const std::u16string &suffix);
  WidePath &append(const std::u16string &name);

  bool operator==(const WidePath &) const = default;

private:
  std::u16string path_;
};
