// Simple (one code unit to one code unit) case mappings and character classes
// of the Basic Multilingual Plane, generated from the Unicode Character
// Database by scripts/gen-unicode-tables. Used instead of the C runtime so
// that both builds map and classify every character the same way.
#pragma once

namespace unicode {

// The simple upper/lower case mapping; a unit without one maps to itself.
// Surrogates and mappings that leave the BMP map to themselves.
char16_t to_upper(char16_t unit);
char16_t to_lower(char16_t unit);

// General category L* (letters), M* (marks, which belong to the letter
// before them) or Nl (letter numbers such as Roman numerals).
bool is_alpha(char16_t unit);
// Letter or decimal digit.
bool is_alnum(char16_t unit);
// General category Nd.
bool is_digit(char16_t unit);
bool is_upper(char16_t unit); // Lu or Lt
bool is_lower(char16_t unit); // Ll

// The Unicode version the table was generated from, such as "15.0.0".
const char *table_version();

} // namespace unicode
