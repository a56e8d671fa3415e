// New globally unique ids, as text.
#pragma once

#include <string>

namespace platform {

// A new random GUID written as 36 lower-case characters: 8, 4, 4, 4 and 12
// hexadecimal digits separated by "-", without braces. Throws
// std::runtime_error when no GUID can be made: an id is never left
// uninitialised.
std::u16string new_guid_text();

} // namespace platform
