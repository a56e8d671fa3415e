// Date and time text: the 21 date formats of the date and property parts, the
// locale's date and time, Windows date/time pictures and two ISO layouts.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// A calendar date and time, laid out like the Windows SYSTEMTIME so that the
// platform layer can copy it field by field. It already holds local time when
// handed to the formatting functions; milliseconds are ignored.
struct SystemTime {
  std::uint16_t year = 0;
  std::uint16_t month = 0;       // 1 to 12
  std::uint16_t day_of_week = 0; // 0 Sunday to 6 Saturday
  std::uint16_t day = 0;         // 1 to 31
  std::uint16_t hour = 0;
  std::uint16_t minute = 0;
  std::uint16_t second = 0;
  std::uint16_t milliseconds = 0;

  bool operator==(const SystemTime &) const = default;
};

// The 21 date formats of the date and property parts, by their stored ids: 0
// short date, 1 long date, 2 short date and time, 3 long date and time, 4 ISO,
// 5 ISO for file names, 6 "yyyy", 7 "yy", 8 "MMMM", 9 "MMM", 10 "MM"/"M",
// 11 "dd"/"d", 12 "dddd", 13 "ddd", 14 weekday 0-6 from Sunday, 15 weekday
// 1-7 from Monday, 16 "HH"/"H", 17 "hh"/"h", 18 "mm", 19 "ss", 20 "tt".
// A namespace keeps the short names (Min, Sec...) out of the global scope.
namespace date_text {
enum DateFormat : int {
  ShortDate = 0,
  LongDate = 1,
  ShortDateTime = 2,
  LongDateTime = 3,
  IsoDateTime = 4,
  IsoDateTimeFilename = 5,
  Year4 = 6,
  Year2 = 7,
  MonthFull = 8,
  MonthAbr = 9,
  MonthDigits = 10,
  DateDigits = 11,
  DayFull = 12,
  DayAbr = 13,
  Day0To6 = 14,
  Day1To7 = 15,
  Hour24 = 16,
  Hour12 = 17,
  Min = 18,
  Sec = 19,
  AmPm = 20,
};
} // namespace date_text

enum class LocaleDateStyle { Short, Long };

// The text of one format for a local time; empty for a format outside the
// table or when the locale call it needs fails.
std::u16string format_date_time(const SystemTime &local, date_text::DateFormat format,
                                bool leading_zeros);

std::u16string format_locale_date(const SystemTime &local, LocaleDateStyle style);
// Date, one space, time; a failing half is left out (its space stays with
// the time).
std::u16string format_locale_date_time(const SystemTime &local, LocaleDateStyle style);
std::u16string format_date_picture(const SystemTime &local, const std::u16string &picture);
std::u16string format_time_picture(const SystemTime &local, const std::u16string &picture);
// "yyyy-mm-dd hh:mm:ss", or "yyyy-mm-dd_hh-mm-ss" for file names; locale
// independent, each field at least as wide as its pattern.
std::u16string format_iso_date_time(const SystemTime &local, bool for_file_name);

// --- Our own engine for Windows date and time pictures --------------------
//
// Renders the pictures of GetDateFormatEx/GetTimeFormatEx (d, dd, ddd, dddd,
// M..MMMM, y, yy, yyyy, g, h, hh, H, HH, m, mm, s, ss, t, tt, quoted
// literals) from a set of locale names. The POSIX build uses it for its fixed
// en-US locale; the windows build tests it against the system's functions.

struct PictureLocale {
  std::array<std::u16string, 12> month_names;
  std::array<std::u16string, 12> month_abbreviations;
  std::array<std::u16string, 7> day_names; // Sunday first
  std::array<std::u16string, 7> day_abbreviations;
  std::u16string am;
  std::u16string pm;
  std::u16string era; // for g / gg
};

// Fixed en-US data.
const PictureLocale &en_us_picture_locale();

std::u16string render_date_picture(const SystemTime &local, const std::u16string &picture,
                                   const PictureLocale &names);
std::u16string render_time_picture(const SystemTime &local, const std::u16string &picture,
                                   const PictureLocale &names);
