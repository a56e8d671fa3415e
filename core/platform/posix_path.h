// How the POSIX stand-in maps Windows paths, names and times onto Linux ones.
#pragma once

#if defined(_WIN32)
#error "posix_path.h is for the POSIX side of the platform layer only"
#endif

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Windows counts file times from 1601-01-01, Linux from 1970-01-01.
inline constexpr long long seconds_1601_to_1970 = 11644473600;

// The stand-in's drive: "Z:\a\b" (or "\\?\Z:\a\b") is "/a/b". Nothing for any
// other drive, a network path or a relative path.
std::optional<std::string> posix_path(const std::u16string &windows_path);
// "/a/b" as "Z:\a\b".
std::u16string windows_path_from_posix(const std::string &posix);

// Linux names are bytes; the stand-in's are UTF-16 text that must lead back
// to the same bytes, so that every file can be reached and two names never
// become one. Each byte that is not part of well-formed UTF-8 becomes the
// lone surrogate U+DC80 to U+DCFF (output writes U+FFFD for it). With
// map_reserved, the characters a Windows name cannot hold (" * : < > ? \ |)
// become U+F000 plus the character, as Wine shows them, so that a backslash
// in a name is not taken for a separator.
// A name's own U+F000 plus a reserved character (with map_reserved) would
// be taken for that character on the way back, and so name another file: it
// becomes the lone units of its three bytes instead, as bytes that are not
// UTF-8 do.
std::u16string text_from_posix_bytes(std::string_view bytes, bool map_reserved);
// The way back: each lone U+DC80 to U+DCFF is its byte again, each U+F000
// plus a reserved character (with map_reserved) that character, every other
// character its UTF-8.
std::string posix_bytes_from_text(std::u16string_view text, bool map_reserved);

// Whether the unit is U+F000 plus a reserved character: the form that
// character takes in a name.
bool is_mapped_reserved(char16_t unit);
// Appends the lone units that stand for the bytes of the unit's UTF-8, as
// text_from_posix_bytes gives a name's own U+F000 plus a reserved character.
void append_escaped_utf8(std::u16string &text, char16_t unit);

} // namespace platform
