// Full paths and wildcard search, as a console program sees its path
// arguments.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The absolute form of `path` against the working directory, with the
// separators and "." and ".." components resolved as the system does; an
// empty path gives the working directory. Nothing when the system cannot
// make one. The POSIX stand-in also takes a Linux path ("/a/b", "a/b"), whose
// names are the file system's own: only "/" separates them, and a character
// a Windows name cannot hold (a backslash, ":") comes out as U+F000 plus the
// character, as listings show it, but "*" and "?", which stay wildcards. Its
// Windows form keeps a trailing dot or space, which its names may end with.
std::optional<std::u16string> full_path(const std::u16string &path);

// When a line of given bytes is a path in the form most paths given in bulk
// take (on the POSIX stand-in a Linux path from the root in ASCII, with no
// empty, "." or ".." name and no wildcard), its full path in `full`: what
// full_path gives for the line's text. False for any other line, which then
// takes the general road; `full` is a buffer reused from line to line.
bool full_path_of_plain_line(std::string_view bytes, std::u16string &full);

// Searches the folder of `pattern` (an absolute path, possibly in its long
// form) for entries whose names match its last component, where "*" matches
// any run of characters and "?" one character, without regard to case. The
// names found ("." and ".." included when the system lists them) are
// appended to `names`. False when the search cannot start: the folder is
// missing or unreadable, or nothing matches.
bool find_matching_names(const std::u16string &pattern, std::vector<std::u16string> &names);

} // namespace platform
