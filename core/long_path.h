// The long-path forms ("\\?\C:\x", "\\?\UNC\srv\share\x") that every
// file-system call of the library goes through, the existence test and the
// final target of a link.
#pragma once

#include "core/number_text.h"

#include <string>

// "\\?\" paths unchanged; "\\srv\..." becomes "\\?\UNC\srv\..."; anything
// else gets "\\?\" in front.
std::u16string add_long_path_prefix(const std::u16string &path);
// The same made in `result`, whose storage a caller that makes many can keep.
void add_long_path_prefix(const std::u16string &path, std::u16string &result);
// The inverse: "\\?\UNC\x" becomes "\\x", "\\?\x" becomes "x".
std::u16string remove_long_path_prefix(const std::u16string &path);

// Whether an entry exists at the path, following links. A missing entry, path
// or network name, or an invalid name, is false; any other failure of the
// query raises std::filesystem::filesystem_error.
bool path_exists(const std::u16string &path);

// The final target of a symbolic link or junction in drive-letter (or "\\srv")
// form; empty for anything that is not a reparse point and on any failure.
std::u16string get_link_target(const std::u16string &path);
