/*
 * Keeps the messages as one constant table and finds them by id. A lookup walks the table from the
 * top and hands back a copy the caller owns, inserts still unfilled. Nothing here changes at run
 * time, so there is no order of calls to keep.
 */
#include "multirename/library_strings.h"

#include <algorithm>
#include <iterator>

namespace tessaly {
namespace {

// The text points at a string literal, which lasts as long as the program, so a row owns nothing
// and the table can be constexpr.
struct StringRow {
  int id;
  const char16_t *text;
};

// A macro and not a constant, because adjacent literals join only at compile time. It keeps the
// rename note and the paste message listing the same characters, and is undefined again after the
// table.
#define TESSALY_INVALID_CHARS u"\\ / : * ? \" < > |"

// Rows are found by id, so their order and the gaps in the numbering do not matter; if an id came
// twice, the first row would win. The insert types fix what a caller must pass when formatting:
// I64d takes a 64-bit number, d a plain int. The texts that begin with "file" or "files" carry no
// count of their own.
constexpr StringRow string_table[] = {
    {IDS_UNABLE_TO_RENAME, u"Unable to rename files:"},
    {IDS_NO_CHANGES, u"No changes have been made, so no files have been renamed."},
    {IDS_INVALID_CHARS_NOTE,
     u"Filenames cannot contain any of these characters: " TESSALY_INVALID_CHARS},
    {IDS_SPACES_NOTE,
     u"Filenames must not start or end with a space, and must not end with a period."},
    {IDS_SAME_NAME, u"file is being renamed to the same name."},
    {IDS_SAME_NAME_PLURAL, u"files are being renamed to the same name."},
    {IDS_SAME_AS_EXISTING, u"file is being renamed to the same name as an existing file."},
    {IDS_SAME_AS_EXISTING_PLURAL, u"files are being renamed to the same name as existing files."},
    {IDS_EMPTY_NAME, u"file is being renamed to empty name."},
    {IDS_EMPTY_NAME_PLURAL, u"files are being renamed to empty names."},
    {IDS_INVALID_NAME, u"file is being renamed to an invalid name."},
    {IDS_INVALID_NAME_PLURAL, u"files are being renamed to an invalid name."},
    {IDS_NAME_TOO_LONG, u"file is being renamed to a name that is too long (> 255 characters)."},
    {IDS_NAME_TOO_LONG_PLURAL,
     u"files are being renamed to a name that is too long (> 255 characters)."},
    {IDS_INVALID_PART_TEXT, u"file is being renamed to an invalid name."},
    {IDS_INVALID_PART_TEXT_PLURAL, u"files are being renamed to an invalid name."},
    {IDS_NAMES_COPIED, u"The filenames have been copied to the clipboard."},
    {IDS_PASTE_INVALID_CHARS,
     u"The text on the clipboard cannot be used to name the files, since it contains one of "
     u"these characters which are not allowed in filenames:\n" TESSALY_INVALID_CHARS},
    {IDS_PASTE_LINE_COUNT,
     u"The text on the clipboard must contain one line for each filename.\n\n"
     u"Number of files to rename: %1!d!\nNumber of lines on clipboard: %2!d!"},
    {IDS_CANNOT_REMOVE_ALL, u"You cannot remove all the files from the list."},
    {IDS_PASTE_TOO_LONG,
     u"The text on the clipboard cannot be used to name the files, since at least one line is "
     u"longer than the maximum filename length allowed by Windows (255 characters)."},
    {IDS_MESSAGE_TITLE, u"Norvales - Multi Rename"},
    {IDS_RESET, u"Reset"},
    {IDS_CLEAR_TEXT, u"Clear Text"},
    {IDS_RENUMBER_FROM, u"Renumber from %1!I64d!"},
    {IDS_RENUMBER_FROM_DIGITS, u"Renumber from %1!I64d! (make %2!d! digits)"},
    {IDS_CONTROL_CHARS_NOTE, u"Nor can they contain control characters, such as a tab or a line "
                             u"break."},
    {IDS_NO_FIT, u"file does not fit the pattern of the names, so it would keep its name."},
    {IDS_NO_FIT_PLURAL,
     u"files do not fit the pattern of the names, so they would keep their names."},
    {IDS_NO_FIT_NOTE, u"Remove such items from the list to rename the others."},
    {IDS_PATHS_TOO_LONG, u"These items are left out, since their paths are 260 characters or "
                         u"longer, which the shell cannot rename:"},
    {IDS_PATHS_TOO_LONG_MORE, u"more are left out for the same reason."},
};

#undef TESSALY_INVALID_CHARS

} // namespace

std::u16string library_string(int id) {
  const auto row = std::find_if(std::begin(string_table), std::end(string_table),
                                [id](const StringRow &r) { return r.id == id; });
  // The end of the table must not be dereferenced, so an id without a row, such as 2517, takes the
  // second branch.
  return row != std::end(string_table) ? std::u16string(row->text) : std::u16string();
}

} // namespace tessaly
