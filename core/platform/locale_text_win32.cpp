// The user's default locale and time zone through the Win32 API.
#include "core/platform/locale_text.h"

#include <windows.h>

#include <cstdint>
#include <string>

#include "core/platform/win32_text.h"

namespace platform {
namespace {

// Pairs each field of ours with the system's, so that the copies either way
// name every field once.
template <class Ours, class Theirs, class Copy>
void pair_fields(Ours &ours, Theirs &theirs, Copy &&copy) {
  copy(ours.year, theirs.wYear);
  copy(ours.month, theirs.wMonth);
  copy(ours.day_of_week, theirs.wDayOfWeek);
  copy(ours.day, theirs.wDay);
  copy(ours.hour, theirs.wHour);
  copy(ours.minute, theirs.wMinute);
  copy(ours.second, theirs.wSecond);
  copy(ours.milliseconds, theirs.wMilliseconds);
}

SYSTEMTIME to_win32(const SystemTime &t) {
  SYSTEMTIME st{};
  pair_fields(t, st, [](std::uint16_t from, WORD &to) { to = from; });
  return st;
}

SystemTime from_win32(const SYSTEMTIME &st) {
  SystemTime t;
  pair_fields(t, st, [](std::uint16_t &to, WORD from) { to = from; });
  return t;
}

// A null picture asks for the locale's own format.
const wchar_t *picture_or_null(const std::u16string *picture) {
  return picture ? as_wide(*picture) : nullptr;
}

// The text format(buffer, size) writes, its length asked for first: a
// custom picture can make text of any length.
template <class Format> std::u16string formatted(Format &&format) {
  const int needed = format(nullptr, 0);
  if (needed <= 0) return {};
  std::wstring buffer(static_cast<std::size_t>(needed), L'\0');
  const int length = format(buffer.data(), needed);
  return length > 0 ? from_wide(buffer.c_str()) : std::u16string();
}

std::u16string date_text(const SystemTime &local, DWORD flags, const std::u16string *picture) {
  const SYSTEMTIME st = to_win32(local);
  return formatted([&](wchar_t *buffer, int size) {
    return GetDateFormatEx(nullptr, flags, &st, picture_or_null(picture), buffer, size, nullptr);
  });
}

std::u16string time_text(const SystemTime &local, const std::u16string *picture) {
  const SYSTEMTIME st = to_win32(local);
  return formatted([&](wchar_t *buffer, int size) {
    return GetTimeFormatEx(nullptr, 0, &st, picture_or_null(picture), buffer, size);
  });
}

} // namespace

std::u16string locale_thousands_separator() {
  wchar_t buffer[16] = {};
  GetLocaleInfoEx(nullptr, LOCALE_STHOUSAND, buffer, 16);
  return from_wide(buffer);
}

std::u16string locale_date(const SystemTime &local, LocaleDateStyle style) {
  return date_text(local, style == LocaleDateStyle::Short ? DATE_SHORTDATE : DATE_LONGDATE,
                   nullptr);
}

std::u16string locale_time(const SystemTime &local) {
  return time_text(local, nullptr);
}

std::u16string locale_date_picture(const SystemTime &local, const std::u16string &picture) {
  return date_text(local, 0, &picture);
}

std::u16string locale_time_picture(const SystemTime &local, const std::u16string &picture) {
  return time_text(local, &picture);
}

bool file_time_to_local_system_time(std::uint64_t file_time, SystemTime &local) {
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(file_time & 0xFFFFFFFFu);
  ft.dwHighDateTime = static_cast<DWORD>(file_time >> 32);
  SYSTEMTIME utc{};
  SYSTEMTIME st{};
  if (!FileTimeToSystemTime(&ft, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &st))
    return false;
  local = from_win32(st);
  return true;
}

} // namespace platform
