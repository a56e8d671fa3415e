// The user's locale: thousands separator and date/time text. The windows
// build asks the system for the user's default locale; the POSIX stand-in
// holds fixed en-US data and renders pictures with our own engine.
#pragma once

#include <cstdint>
#include <string>

#include "core/date_time_text.h"

namespace platform {

// Empty when the locale cannot be read.
std::u16string locale_thousands_separator();

// The locale's short or long date, or its time, with no picture; empty when
// the call fails.
std::u16string locale_date(const SystemTime &local, LocaleDateStyle style);
std::u16string locale_time(const SystemTime &local);

// One date or time picture through the locale; empty when the call fails.
std::u16string locale_date_picture(const SystemTime &local, const std::u16string &picture);
std::u16string locale_time_picture(const SystemTime &local, const std::u16string &picture);

// A file time (100 ns units since 1601-01-01 UTC) as a local calendar time in
// the current time zone; false when it cannot be converted.
bool file_time_to_local_system_time(std::uint64_t file_time, SystemTime &local);

} // namespace platform
