// POSIX stand-in for the user's locale: fixed en-US data, pictures rendered
// by our own engine, local time from the C library's time zone.
#include "core/platform/locale_text.h"

#include "core/platform/posix_path.h"

#include <cstdint>
#include <ctime>

namespace platform {

// The date and time functions all end in the same two picture renderers, with the picture either
// fixed here or given by the caller. The file time conversion stands apart: it splits the value
// into whole seconds for localtime_r and a remainder for the milliseconds, and writes to local
// only once every check has passed.
std::u16string locale_thousands_separator() {
  return u",";
}

std::u16string locale_date(const SystemTime &local, LocaleDateStyle style) {
  return render_date_picture(local,
                             style == LocaleDateStyle::Short ? u"M/d/yyyy" : u"dddd, MMMM d, yyyy",
                             en_us_picture_locale());
}

std::u16string locale_time(const SystemTime &local) {
  return render_time_picture(local, u"h:mm:ss tt", en_us_picture_locale());
}

std::u16string locale_date_picture(const SystemTime &local, const std::u16string &picture) {
  return render_date_picture(local, picture, en_us_picture_locale());
}

std::u16string locale_time_picture(const SystemTime &local, const std::u16string &picture) {
  return render_time_picture(local, picture, en_us_picture_locale());
}

bool file_time_to_local_system_time(std::uint64_t file_time, SystemTime &local) {
  // FileTimeToSystemTime refuses file times with the top bit set.
  if (file_time > static_cast<std::uint64_t>(INT64_MAX)) return false;
  const auto seconds = static_cast<std::int64_t>(file_time / 10000000);
  const std::time_t unix_time = static_cast<std::time_t>(seconds - seconds_1601_to_1970);
  std::tm tm{};
  if (!localtime_r(&unix_time, &tm)) return false;
  const long long year = tm.tm_year + 1900LL;
  // The zone offset can cross the lower bound: file time 0 west of UTC falls in 1600 and is
  // refused.
  if (year < 1601 || year > 30827) return false;
  local.year = static_cast<std::uint16_t>(year);
  local.month = static_cast<std::uint16_t>(tm.tm_mon + 1);
  local.day_of_week = static_cast<std::uint16_t>(tm.tm_wday);
  local.day = static_cast<std::uint16_t>(tm.tm_mday);
  local.hour = static_cast<std::uint16_t>(tm.tm_hour);
  local.minute = static_cast<std::uint16_t>(tm.tm_min);
  local.second = static_cast<std::uint16_t>(tm.tm_sec);
  // The part of a second that time_t cannot carry, in 100 ns units: a remainder of 1234567 gives
  // 123 ms, cut off and not rounded.
  local.milliseconds = static_cast<std::uint16_t>((file_time % 10000000) / 10000);
  return true;
}

} // namespace platform
