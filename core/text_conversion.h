// UTF-8 <-> UTF-16 conversion and small helpers on UTF-16 text.
//
// The codec is our own so that both builds give byte-identical results: every
// maximal ill-formed UTF-8 subsequence and every unpaired surrogate becomes one
// U+FFFD. No function reports bad input; null or empty input converts to empty
// text, and the buffer forms still return a terminating NUL.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Buffer forms: always end with exactly one NUL code unit (never empty), so
// data() can be handed to an API that expects a NUL-terminated string.
std::vector<char16_t> utf8_to_wchar_vector(const char *utf8);
std::vector<char16_t> utf8_to_wchar_vector(const char *utf8, std::size_t byte_limit);

// The text up to the first NUL; the std::string form also stops at an
// embedded NUL.
std::u16string utf8_to_wstring(const char *utf8);
std::u16string utf8_to_wstring(const std::string &utf8);
std::u16string utf8_to_wstring(const char *utf8, std::size_t byte_limit);

// Converts up to the first NUL of the text.
std::string wstring_to_utf8(const std::u16string &text);

std::u16string wstring_or_empty(const char16_t *text);

// Converts and appends; a null pointer leaves the text unchanged.
std::u16string &append_utf8(std::u16string &text, const char *utf8);
std::u16string &append_utf8(std::u16string &text, const std::string &utf8);

// Exact, case-sensitive; an empty or null prefix gives true.
bool starts_with(const std::u16string &text, const char16_t *prefix);

// The first unit of a surrogate pair: text must not be cut after it.
inline bool is_high_surrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

// Whether the text holds a surrogate without its other half. UTF-8 cannot
// hold one, so a name holding one is written as another name would be.
bool has_unpaired_surrogate(std::u16string_view text);

// 0-9, a-f or A-F.
inline bool is_ascii_hex_digit(char16_t unit) {
  return (unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'f') ||
         (unit >= u'A' && unit <= u'F');
}

// A-Z or a-z: the letters that name a drive in "C:\".
inline bool is_drive_letter(char16_t unit) {
  return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z');
}

// The codec itself, on exact ranges (embedded NULs are converted like any
// other code unit). Used by the forms above and by callers that need whole
// buffers, such as console output.
std::u16string utf8_decode(std::string_view utf8);
std::string utf8_encode(std::u16string_view text);
