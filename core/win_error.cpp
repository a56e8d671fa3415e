// The exception for a failed Windows call, and file-time helpers.
#include "core/win_error.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/platform/error_text.h"
#include "core/platform/locale_text.h"
#include "core/text_conversion.h"

namespace {

// The C89 conversions, which every C runtime's strftime knows. Others give
// nothing in some runtimes and end the process through the invalid-parameter
// handler in others, so a format holding one gives empty text in every build.
bool is_portable_strftime_format(const char *format) {
  static const char known[] = "aAbBcdHIjmMpSUwWxXyYzZ%";
  for (const char *p = format; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '\0' || std::strchr(known, *p) == nullptr) return false;
  }
  return true;
}

// 0 for 1 January; strftime's %j, %U and %W are counted from it.
int day_of_year(const SystemTime &t) {
  static const int days_before_month[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  const bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
  return days_before_month[t.month - 1] + t.day - 1 + (leap && t.month > 2 ? 1 : 0);
}

} // namespace

WinLastErrorException::WinLastErrorException(const char *call_name)
    : WinLastErrorException(call_name, platform::last_error_code()) {}

WinLastErrorException::WinLastErrorException(const char *call_name, std::uint32_t code)
    : code_(code) {
  message_ = call_name ? call_name : "";
  message_ += "() failed with error ";
  message_ += format_error_code(code);
  const std::string text = platform::system_error_text(code);
  if (!text.empty()) {
    message_ += ": ";
    message_ += text;
  }
}

std::string WinLastErrorException::format_error_code(std::uint32_t code) {
  char buffer[16];
  if (static_cast<std::int32_t>(code) >= 0) {
    std::snprintf(buffer, sizeof buffer, "%lu", static_cast<unsigned long>(code));
  } else {
    std::snprintf(buffer, sizeof buffer, "0x%08lx", static_cast<unsigned long>(code));
  }
  return buffer;
}

bool filetime_to_local_systemtime(std::uint64_t file_time, SystemTime &local) {
  return platform::file_time_to_local_system_time(file_time, local);
}

std::u16string format_local_time(std::uint64_t file_time, const char *format) {
  if (!format || !is_portable_strftime_format(format)) return {};
  SystemTime local;
  if (!filetime_to_local_systemtime(file_time, local)) return {};
  if (local.year < 1900) return {};
  std::tm tm{};
  tm.tm_sec = local.second;
  tm.tm_min = local.minute;
  tm.tm_hour = local.hour;
  tm.tm_mday = local.day;
  tm.tm_mon = local.month - 1;
  tm.tm_year = local.year - 1900;
  tm.tm_wday = local.day_of_week;
  tm.tm_yday = day_of_year(local);
  tm.tm_isdst = 0;
  char buffer[100];
  const std::size_t length = std::strftime(buffer, sizeof buffer, format, &tm);
  if (length == 0) return {};
  return utf8_decode(std::string_view(buffer, length));
}
