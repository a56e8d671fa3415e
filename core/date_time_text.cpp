// Date and time text, and our own engine for Windows date/time pictures.
#include "core/date_time_text.h"

#include <cstdio>

#include "core/number_text.h"
#include "core/platform/locale_text.h"
#include "core/text_conversion.h"

namespace {

// Formats a local date and time as text in two separate ways. format_date_time picks a format by
// id and gets its text from the platform's locale functions, from the fixed ISO layout or straight
// from the weekday field. The picture engine instead renders a picture itself from a given
// PictureLocale: render walks the picture and hands each run of equal letters to a date or time
// callback. Both engine entry points check the fields before rendering, and the name lookups rely
// on that for their indexes.
bool is_leap_year(unsigned year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// month must be 1 to 12, since it indexes the table directly. February has 29 days in 2000, which
// 400 divides, but 28 in 1900.
unsigned days_in_month(unsigned year, unsigned month) {
  static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : days[month - 1];
}

// The system's picture functions refuse what a SYSTEMTIME cannot hold.
bool valid_date(const SystemTime &t) {
  // The month is tested before days_in_month is called; && stops at the first failure, so the
  // table is never indexed out of range.
  return t.year >= 1601 && t.year <= 30827 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
         t.day <= days_in_month(t.year, t.month);
}

// Milliseconds are checked although no picture letter prints them, so a value of 1000 makes the
// whole time invalid.
bool valid_time(const SystemTime &t) {
  return t.hour < 24 && t.minute < 60 && t.second < 60 && t.milliseconds < 1000;
}

// 0 Sunday to 6 Saturday, from the date itself: like the system, the engine
// does not trust the day-of-week field.
unsigned weekday_of(const SystemTime &t) {
  // Days from civil (proleptic Gregorian), 1970-01-01 being a Thursday.
  int y = t.year;
  const int m = t.month;
  // January and February count as the end of the previous year, which puts the leap day last and
  // keeps the month offsets the same in every year.
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  // Day of the year counted from 1 March as 0; the 153 is the length of five months in a row from
  // March. 1 January gives (153 * 10 + 2) / 5 + 1 - 1 = 306.
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + t.day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era is 400 years or 146097 days, and 719468 moves day 0 to 1970-01-01. That date has era 4
  // and doe 135080: 584388 + 135080 - 719468 = 0.
  const long long days = static_cast<long long>(era) * 146097 + doe - 719468;
  // Day 0 was a Thursday, hence the 4. Adding 7 keeps the sum from going negative for dates before
  // 1970, where % gives a negative remainder.
  return static_cast<unsigned>(((days % 7) + 7 + 4) % 7);
}

std::u16string number(unsigned value, bool two_digits) {
  return format_zero_padded(std::uint32_t{value}, two_digits ? 2 : 0);
}

// Copies the quoted literal that starts at picture[pos] ('' inside it is one
// apostrophe; on its own it is an empty literal, as for the system); returns
// the position after it.
std::size_t quoted_literal(const std::u16string &picture, std::size_t pos, std::u16string &out) {
  ++pos;
  while (pos < picture.size()) {
    if (picture[pos] == u'\'') {
      // A doubled quote is tested before a closing one, so 'o''clock' gives o'clock instead of
      // ending after the o.
      if (pos + 1 < picture.size() && picture[pos + 1] == u'\'') {
        out.push_back(u'\'');
        pos += 2;
        continue;
      }
      return pos + 1;
    }
    out.push_back(picture[pos++]);
  }
  return pos; // an unclosed quote runs to the end
}

// pos must lie inside the picture. The result is then at least 1, which guarantees that render
// moves forward.
std::size_t run_length(const std::u16string &picture, std::size_t pos) {
  std::size_t end = pos;
  while (end < picture.size() && picture[end] == picture[pos])
    ++end;
  return end - pos;
}

// field returns false for a character it does not handle, and the run is then copied unchanged.
// With a date of March 2024, "yyyy-MM" gives "2024", the copied "-" and "03". Time letters in a
// date picture are copied in the same way, and so are date letters in a time picture.
template <typename Field> std::u16string render(const std::u16string &picture, Field field) {
  std::u16string out;
  std::size_t pos = 0;
  while (pos < picture.size()) {
    const char16_t c = picture[pos];
    if (c == u'\'') {
      pos = quoted_literal(picture, pos, out);
      continue;
    }
    const std::size_t count = run_length(picture, pos);
    if (!field(c, count, out)) out.append(count, c);
    pos += count;
  }
  return out;
}

} // namespace

// The order matters: the engine indexes months by month - 1 and days by weekday_of, where 0 is
// Sunday.
const PictureLocale &en_us_picture_locale() {
  static const PictureLocale names = {
      {u"January", u"February", u"March", u"April", u"May", u"June", u"July", u"August",
       u"September", u"October", u"November", u"December"},
      {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"Aug", u"Sep", u"Oct", u"Nov",
       u"Dec"},
      {u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"},
      {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"},
      u"AM",
      u"PM",
      u"AD",
  };
  return names;
}

// An invalid date gives an empty text, even if the picture holds only literals. Runs of d or M
// longer than four act like four and give the full name.
std::u16string render_date_picture(const SystemTime &local, const std::u16string &picture,
                                   const PictureLocale &names) {
  if (!valid_date(local)) return {};
  const unsigned weekday = weekday_of(local);
  return render(picture, [&](char16_t c, std::size_t count, std::u16string &out) {
    switch (c) {
    case u'd':
      if (count <= 2)
        out += number(local.day, count == 2);
      else
        out += count == 3 ? names.day_abbreviations[weekday] : names.day_names[weekday];
      return true;
    case u'M':
      if (count <= 2)
        out += number(local.month, count == 2);
      else
        out += count == 3 ? names.month_abbreviations[local.month - 1]
                          : names.month_names[local.month - 1];
      return true;
    // For 2005, one or two letters give "05" and three or more give "2005".
    case u'y':
      // "y" and "yy" both give two digits, as the system does for en-US.
      if (count <= 2)
        out += number(local.year % 100, true);
      else
        out += number(local.year, false);
      return true;
    case u'g':
      out += names.era;
      return true;
    default:
      return false;
    }
  });
}

std::u16string render_time_picture(const SystemTime &local, const std::u16string &picture,
                                   const PictureLocale &names) {
  if (!valid_time(local)) return {};
  return render(picture, [&](char16_t c, std::size_t count, std::u16string &out) {
    // Runs longer than two act like two.
    const bool two = count >= 2;
    switch (c) {
    case u'h':
      // Hours 0 and 12 both show as 12, and 13 shows as 1.
      out += number(local.hour % 12 == 0 ? 12u : local.hour % 12u, two);
      return true;
    case u'H':
      out += number(local.hour, two);
      return true;
    case u'm':
      out += number(local.minute, two);
      return true;
    case u's':
      out += number(local.second, two);
      return true;
    case u't': {
      const std::u16string &designator = local.hour < 12 ? names.am : names.pm;
      // A single t gives only the designator's first unit, "A" or "P" with the en-US names. An
      // empty designator stays empty, since substr at position 0 is valid there.
      out += two ? designator : designator.substr(0, 1);
      return true;
    }
    default:
      return false;
    }
  });
}

std::u16string format_locale_date(const SystemTime &local, LocaleDateStyle style) {
  return platform::locale_date(local, style);
}

std::u16string format_locale_date_time(const SystemTime &local, LocaleDateStyle style) {
  std::u16string text = format_locale_date(local, style);
  const std::u16string time = platform::locale_time(local);
  if (!time.empty()) {
    text += u' ';
    text += time;
  }
  return text;
}

// Goes to the platform's locale, not to render_date_picture, so month and day names need not be
// English.
std::u16string format_date_picture(const SystemTime &local, const std::u16string &picture) {
  return platform::locale_date_picture(local, picture);
}

std::u16string format_time_picture(const SystemTime &local, const std::u16string &picture) {
  return platform::locale_time_picture(local, picture);
}

std::u16string format_iso_date_time(const SystemTime &local, bool for_file_name) {
  // Room for every field at its widest (five digits each), so nothing is cut.
  char buffer[48];
  // The fields are not checked: an all-zero time prints as "0000-00-00 00:00:00". The widths are
  // minimums, so a five-digit year is printed whole.
  std::snprintf(buffer, sizeof buffer,
                for_file_name ? "%04u-%02u-%02u_%02u-%02u-%02u" : "%04u-%02u-%02u %02u:%02u:%02u",
                unsigned{local.year}, unsigned{local.month}, unsigned{local.day},
                unsigned{local.hour}, unsigned{local.minute}, unsigned{local.second});
  return utf8_to_wstring(buffer);
}

// leading_zeros matters only for the month, day and hour numbers; minutes and seconds are always
// asked for with two digits.
std::u16string format_date_time(const SystemTime &local, date_text::DateFormat format,
                                bool leading_zeros) {
  switch (format) {
  case 0:
    return format_locale_date(local, LocaleDateStyle::Short);
  case 1:
    return format_locale_date(local, LocaleDateStyle::Long);
  case 2:
    return format_locale_date_time(local, LocaleDateStyle::Short);
  case 3:
    return format_locale_date_time(local, LocaleDateStyle::Long);
  case 4:
    return format_iso_date_time(local, false);
  case 5:
    return format_iso_date_time(local, true);
  case 6:
    return format_date_picture(local, u"yyyy");
  case 7:
    return format_date_picture(local, u"yy");
  case 8:
    return format_date_picture(local, u"MMMM");
  case 9:
    return format_date_picture(local, u"MMM");
  case 10:
    return format_date_picture(local, leading_zeros ? u"MM" : u"M");
  case 11:
    return format_date_picture(local, leading_zeros ? u"dd" : u"d");
  case 12:
    return format_date_picture(local, u"dddd");
  case 13:
    return format_date_picture(local, u"ddd");
  case 14:
    // Unlike the picture engine, this and the next case use the day_of_week field as given, so the
    // caller must have filled it to match the date.
    return number(local.day_of_week, false);
  case 15:
    // Only Sunday changes, from 0 to 7; Monday is already 1.
    return number(local.day_of_week == 0 ? 7u : local.day_of_week, false);
  case 16:
    return format_time_picture(local, leading_zeros ? u"HH" : u"H");
  case 17:
    return format_time_picture(local, leading_zeros ? u"hh" : u"h");
  case 18:
    return format_time_picture(local, u"mm");
  case 19:
    return format_time_picture(local, u"ss");
  case 20:
    return format_time_picture(local, u"tt");
  default:
    return {};
  }
}
