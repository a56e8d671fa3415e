// The texts of the library's string table, by id. The DLL's resources carry
// the same texts; this table is what the portable code formats.
#pragma once

#include <string>

namespace tessaly {

enum StringId : int {
  IDS_UNABLE_TO_RENAME = 2501,
  IDS_NO_CHANGES = 2502,
  IDS_INVALID_CHARS_NOTE = 2503,
  IDS_SPACES_NOTE = 2504,
  IDS_SAME_NAME = 2505,
  IDS_SAME_NAME_PLURAL = 2506,
  IDS_SAME_AS_EXISTING = 2507,
  IDS_SAME_AS_EXISTING_PLURAL = 2508,
  IDS_EMPTY_NAME = 2509,
  IDS_EMPTY_NAME_PLURAL = 2510,
  IDS_INVALID_NAME = 2511,
  IDS_INVALID_NAME_PLURAL = 2512,
  IDS_NAME_TOO_LONG = 2513,
  IDS_NAME_TOO_LONG_PLURAL = 2514,
  IDS_INVALID_PART_TEXT = 2515,
  IDS_INVALID_PART_TEXT_PLURAL = 2516,
  IDS_NAMES_COPIED = 2518,
  IDS_PASTE_INVALID_CHARS = 2519,
  IDS_PASTE_LINE_COUNT = 2520,
  IDS_CANNOT_REMOVE_ALL = 2521,
  IDS_PASTE_TOO_LONG = 2522,
  IDS_MESSAGE_TITLE = 2523,
  IDS_RESET = 2524,
  IDS_CLEAR_TEXT = 2525,
  IDS_RENUMBER_FROM = 2526,
  IDS_RENUMBER_FROM_DIGITS = 2527,
  // 2528 and 2529 are the dialog's own (its resources only).
  IDS_CONTROL_CHARS_NOTE = 2530,
  IDS_NO_FIT = 2531,
  IDS_NO_FIT_PLURAL = 2532,
  IDS_NO_FIT_NOTE = 2533,
  IDS_PATHS_TOO_LONG = 2534,
  IDS_PATHS_TOO_LONG_MORE = 2535,
};

// The text of an id; empty for an id the table does not hold. Inserts are in
// the Windows message-format syntax ("%1!d!"), line breaks single line feeds.
std::u16string library_string(int id);

} // namespace tessaly
