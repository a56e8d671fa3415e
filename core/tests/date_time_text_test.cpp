// The 21 date formats, the ISO layouts and our own picture engine; in the
// windows build the engine is checked against the system's en-US output.
#include "core/date_time_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/platform/locale_text.h"
#include "core/platform/wine.h"
#include "core/text_conversion.h"
#include "core/win_error.h"

namespace {

// The weekday comes right after the day, before the hour, and nothing is validated, so tests can
// build impossible times such as month 13 or hour 24. The casts keep the low 16 bits: 65535 is the
// largest value that survives, and 65536 would become 0.
SystemTime make_time(int year, int month, int day, int weekday, int hour, int minute, int second) {
  SystemTime t;
  t.year = static_cast<std::uint16_t>(year);
  t.month = static_cast<std::uint16_t>(month);
  t.day = static_cast<std::uint16_t>(day);
  t.day_of_week = static_cast<std::uint16_t>(weekday);
  t.hour = static_cast<std::uint16_t>(hour);
  t.minute = static_cast<std::uint16_t>(minute);
  t.second = static_cast<std::uint16_t>(second);
  return t;
}

// Tuesday, 5 March 2024, 07:08:09.
const SystemTime tuesday_morning = make_time(2024, 3, 5, 2, 7, 8, 9);

// One format number with the text expected when the last argument of format_date_time is false and
// when it is true. In the table below the two texts differ for formats 10, 11, 16 and 17; minutes
// and seconds (18 and 19) keep two digits either way.
struct FormatRow {
  int format;
  std::u16string without_zeros;
  std::u16string with_zeros;
};

// Both builds run in en-US (the POSIX stand-in's fixed data, en-US under Wine).
const FormatRow tuesday_rows[] = {
    {0, u"3/5/2024", u"3/5/2024"},
    {1, u"Tuesday, March 5, 2024", u"Tuesday, March 5, 2024"},
    {2, u"3/5/2024 7:08:09 AM", u"3/5/2024 7:08:09 AM"},
    {3, u"Tuesday, March 5, 2024 7:08:09 AM", u"Tuesday, March 5, 2024 7:08:09 AM"},
    {4, u"2024-03-05 07:08:09", u"2024-03-05 07:08:09"},
    {5, u"2024-03-05_07-08-09", u"2024-03-05_07-08-09"},
    {6, u"2024", u"2024"},
    {7, u"24", u"24"},
    {8, u"March", u"March"},
    {9, u"Mar", u"Mar"},
    {10, u"3", u"03"},
    {11, u"5", u"05"},
    {12, u"Tuesday", u"Tuesday"},
    {13, u"Tue", u"Tue"},
    {14, u"2", u"2"},
    {15, u"2", u"2"},
    {16, u"7", u"07"},
    {17, u"7", u"07"},
    {18, u"08", u"08"},
    {19, u"09", u"09"},
    {20, u"AM", u"AM"},
};

// Month, day and hour of this time are all below 10, so a missing or surplus leading zero shows up
// in the comparison. A later hour such as 13 would hide it.
TEST(DateTimeText, EveryFormatOfOneMorning) {
  for (const FormatRow &row : tuesday_rows) {
    EXPECT_EQ(format_date_time(tuesday_morning, date_text::DateFormat(row.format), false),
              row.without_zeros)
        << "format " << row.format;
    EXPECT_EQ(format_date_time(tuesday_morning, date_text::DateFormat(row.format), true),
              row.with_zeros)
        << "format " << row.format;
  }
}

TEST(DateTimeText, AfternoonMidnightAndWeekdays) {
  // At 13:00 format 17 counts 13 - 12 = 1 on the 12-hour clock, while format 16 keeps 13.
  const SystemTime sunday_one_pm = make_time(2024, 3, 10, 0, 13, 0, 0);
  EXPECT_EQ(format_date_time(sunday_one_pm, date_text::DateFormat(17), true), u"01");
  EXPECT_EQ(format_date_time(sunday_one_pm, date_text::DateFormat(17), false), u"1");
  EXPECT_EQ(format_date_time(sunday_one_pm, date_text::DateFormat(16), false), u"13");
  EXPECT_EQ(format_date_time(sunday_one_pm, date_text::DateFormat(20), false), u"PM");
  // Sunday is the one weekday on which formats 14 and 15 part: the first counts from Sunday as 0,
  // the second from Monday as 1 and so ends with Sunday as 7.
  EXPECT_EQ(format_date_time(sunday_one_pm, date_text::DateFormat(14), false), u"0");
  EXPECT_EQ(format_date_time(sunday_one_pm, date_text::DateFormat(15), false), u"7");

  const SystemTime monday_midnight = make_time(2024, 3, 11, 1, 0, 0, 0);
  EXPECT_EQ(format_date_time(monday_midnight, date_text::DateFormat(14), false), u"1");
  EXPECT_EQ(format_date_time(monday_midnight, date_text::DateFormat(15), false), u"1");
  // Hour 0 reads 12 on the 12-hour clock, not 0, yet it still belongs to AM. Taking hour modulo 12
  // without turning 0 into 12 would fail here.
  EXPECT_EQ(format_date_time(monday_midnight, date_text::DateFormat(17), false), u"12");
  EXPECT_EQ(format_date_time(monday_midnight, date_text::DateFormat(16), true), u"00");
  EXPECT_EQ(format_date_time(monday_midnight, date_text::DateFormat(20), false), u"AM");
}

TEST(DateTimeText, FormatsOutsideTheTableGiveEmptyText) {
  // The table ends at 20, so -1 and 21 are its nearest outside neighbours and 1000 lies well
  // beyond. The cast lets such numbers reach the formatter, which must answer with empty text
  // rather than index past its data.
  for (int format : {-1, 21, 1000}) {
    EXPECT_EQ(format_date_time(tuesday_morning, date_text::DateFormat(format), true), u"")
        << format;
  }
}

TEST(DateTimeText, IsoLayoutsWriteAllDigits) {
  // Field widths are minimums: the year is padded to four digits, so 5 gives 0005, but 10000 keeps
  // all five. The flag replaces the space with an underscore and the colons with dashes.
  const SystemTime far = make_time(10000, 1, 2, 0, 3, 4, 5);
  EXPECT_EQ(format_iso_date_time(far, false), u"10000-01-02 03:04:05");
  EXPECT_EQ(format_iso_date_time(far, true), u"10000-01-02_03-04-05");
  const SystemTime early = make_time(5, 6, 7, 0, 8, 9, 10);
  EXPECT_EQ(format_iso_date_time(early, false), u"0005-06-07 08:09:10");
  // 65535 is the largest value of a 16-bit field, so this is the longest possible text: six
  // numbers of five digits and five separators, 35 units. It also shows that the ISO layouts print
  // month 65535 as it stands, where the picture engine refuses an impossible date.
  const SystemTime wide = make_time(65535, 65535, 65535, 0, 65535, 65535, 65535);
  EXPECT_EQ(format_iso_date_time(wide, true), u"65535-65535-65535_65535-65535-65535");
}

TEST(DateTimeText, LocaleDateTimeJoinsWithOneSpace) {
  EXPECT_EQ(format_locale_date_time(tuesday_morning, LocaleDateStyle::Short),
            format_locale_date(tuesday_morning, LocaleDateStyle::Short) + u" " +
                platform::locale_time(tuesday_morning));
  // A time the locale refuses leaves the date alone.
  SystemTime bad_time = tuesday_morning;
  // Hours run from 0 to 23. The expected text has no trailing space, so the separator may be added
  // only once the time is known to be non-empty.
  bad_time.hour = 24;
  EXPECT_EQ(format_locale_date_time(bad_time, LocaleDateStyle::Short), u"3/5/2024");
}

// A picture and the text it must render to. The time being rendered is fixed by the test that
// loops over the cases.
struct PictureCase {
  std::u16string picture;
  std::u16string expected;
};

// No buffer of a fixed size may cut a custom picture's text (nor empty it).
TEST(DateTimeText, LongPicturesComeOutWhole) {
  if (platform::running_under_wine())
    GTEST_SKIP() << "Wine's GetDateFormatEx and GetTimeFormatEx cut their own text at 256 units";
  struct Case {
    const char *name;
    bool date;
    std::u16string picture_piece;
    std::u16string text_piece;
  };
  const Case cases[] = {
      {"Date", true, u"yyyy-MM-dd ", u"2024-03-05 "},
      {"Time", false, u"HH:mm:ss ", u"07:08:09 "},
  };
  for (const Case &c : cases) {
    std::u16string picture;
    std::u16string expected;
    // A hundred repeats make 1100 units for the date (11 per piece) and 900 for the time (9 per
    // piece), both well past a 256-unit buffer. Piece and text have equal lengths, so picture and
    // result grow alike.
    for (int i = 0; i < 100; ++i) {
      picture += c.picture_piece;
      expected += c.text_piece;
    }
    const std::u16string text = c.date ? format_date_picture(tuesday_morning, picture)
                                       : format_time_picture(tuesday_morning, picture);
    // Comparing the sizes first reports a cut as two numbers, which is easier to read than two
    // texts of about a thousand units.
    EXPECT_EQ(text.size(), expected.size()) << c.name;
    EXPECT_EQ(text, expected) << c.name;
  }
}

TEST(PictureEngine, DatePictures) {
  // The length of a run of one letter picks the form: one or two give digits, three the short
  // name, four or more the full name. Two quotes outside a literal open and close an empty one, so
  // ''yy gives 24; inside a literal they stand for one quote, as in it's. A literal left open runs
  // to the end of the picture.
  const PictureCase cases[] = {
      {u"d", u"5"},
      {u"dd", u"05"},
      {u"ddd", u"Tue"},
      {u"dddd", u"Tuesday"},
      {u"dddddd", u"Tuesday"},
      {u"M", u"3"},
      {u"MM", u"03"},
      {u"MMM", u"Mar"},
      {u"MMMM", u"March"},
      {u"MMMMM", u"March"},
      {u"yy", u"24"},
      {u"yyyy", u"2024"},
      {u"M/d/yyyy", u"3/5/2024"},
      {u"d 'of' MMMM", u"5 of March"},
      {u"''yy", u"24"},
      {u"'it''s' d", u"it's 5"},
      {u"'open", u"open"},
      {u"", u""},
      {u"hh:mm", u"hh:mm"}, // time letters are literal in a date picture
  };
  for (const PictureCase &c : cases) {
    EXPECT_EQ(render_date_picture(tuesday_morning, c.picture, en_us_picture_locale()), c.expected)
        << wstring_to_utf8(c.picture);
  }
}

TEST(PictureEngine, TimePictures) {
  // Hour 13 tells h from H: 1 against 13. Minute 4 and second 5 are single digits, so the padding
  // of mm and ss is visible. In HH'h'mm the quoted h must stay a letter instead of becoming the
  // hour.
  const SystemTime afternoon = make_time(2024, 3, 5, 2, 13, 4, 5);
  const PictureCase cases[] = {
      {u"h", u"1"},
      {u"hh", u"01"},
      {u"H", u"13"},
      {u"HH", u"13"},
      {u"m", u"4"},
      {u"mm", u"04"},
      {u"s", u"5"},
      {u"ss", u"05"},
      {u"t", u"P"},
      {u"tt", u"PM"},
      {u"h:mm:ss tt", u"1:04:05 PM"},
      {u"HH'h'mm", u"13h04"},
      {u"dd", u"dd"}, // date letters are literal here
  };
  for (const PictureCase &c : cases) {
    EXPECT_EQ(render_time_picture(afternoon, c.picture, en_us_picture_locale()), c.expected)
        << wstring_to_utf8(c.picture);
  }
}

TEST(PictureEngine, WeekdayComesFromTheDate) {
  SystemTime wrong_weekday = tuesday_morning;
  // The field claims Saturday while 5 March 2024 was a Tuesday; the engine must work the weekday
  // out from year, month and day and ignore the field.
  wrong_weekday.day_of_week = 6;
  EXPECT_EQ(render_date_picture(wrong_weekday, u"dddd", en_us_picture_locale()), u"Tuesday");
  // 2000 is divisible by 400 and so is a leap year despite ending a century; a calendar without
  // that rule would refuse this date.
  const SystemTime leap_day = make_time(2000, 2, 29, 2, 0, 0, 0);
  EXPECT_EQ(render_date_picture(leap_day, u"ddd", en_us_picture_locale()), u"Tue");
  // The first day a file time can express, and so the lower end of the weekday calculation.
  const SystemTime first = make_time(1601, 1, 1, 1, 0, 0, 0);
  EXPECT_EQ(render_date_picture(first, u"dddd", en_us_picture_locale()), u"Monday");
}

TEST(PictureEngine, RefusesWhatASystemTimeCannotHold) {
  // These dates are a 29 February in a common year, months 13 and 0, a 31st in a 30-day month, and
  // the day just before 1601 begins. Their times are valid, so the date alone causes the refusal,
  // even though the picture asks for nothing but the day.
  const SystemTime bad_dates[] = {
      make_time(2023, 2, 29, 0, 0, 0, 0), make_time(2024, 13, 1, 0, 0, 0, 0),
      make_time(2024, 0, 1, 0, 0, 0, 0), make_time(2024, 4, 31, 0, 0, 0, 0),
      make_time(1600, 12, 31, 0, 0, 0, 0)};
  for (const SystemTime &t : bad_dates) {
    EXPECT_EQ(render_date_picture(t, u"d", en_us_picture_locale()), u"")
        << t.year << "-" << t.month;
  }
  // Hour, minute and second are each taken one past their maximum, on a valid date. The picture h
  // shows no minutes or seconds, so this proves that the whole time is checked and not just the
  // part printed.
  const SystemTime bad_times[] = {make_time(2024, 1, 1, 1, 24, 0, 0),
                                  make_time(2024, 1, 1, 1, 0, 60, 0),
                                  make_time(2024, 1, 1, 1, 0, 0, 60)};
  for (const SystemTime &t : bad_times) {
    EXPECT_EQ(render_time_picture(t, u"h", en_us_picture_locale()), u"");
  }
}

// The stand-in must print what Windows prints: the same pictures over the
// same dates, through the engine and through the system's functions.
TEST(PictureEngine, MatchesTheSystemInEnUs) {
#if !defined(_WIN32)
  GTEST_SKIP() << "needs GetDateFormatEx/GetTimeFormatEx (windows build)";
#else
  // The hours cover the turns of the 12-hour clock: 0 and 12 both read 12, while 13 reads 1 and 23
  // reads 11. Years 1601 and 30827 are the ends of the range a Windows SYSTEMTIME allows.
  const SystemTime times[] = {tuesday_morning,
                              make_time(2024, 3, 10, 0, 13, 0, 0),
                              make_time(2000, 2, 29, 2, 0, 0, 0),
                              make_time(1999, 12, 31, 5, 23, 59, 59),
                              make_time(2005, 1, 1, 6, 12, 0, 0),
                              make_time(1601, 1, 1, 1, 0, 0, 0),
                              make_time(30827, 12, 31, 5, 11, 30, 1)};
  // No expected texts are listed because the system's answer is the reference. The unusual run
  // lengths (y, yyy, yyyyy) and the era letter g are included since their results are hard to
  // guess from the common pictures.
  const std::u16string date_pictures[] = {u"yyyy",
                                          u"yy",
                                          u"y",
                                          u"yyy",
                                          u"yyyyy",
                                          u"MMMM",
                                          u"MMMMM",
                                          u"MMM",
                                          u"MM",
                                          u"M",
                                          u"dddddd",
                                          u"dddd",
                                          u"ddd",
                                          u"dd",
                                          u"d",
                                          u"M/d/yyyy",
                                          u"dddd, MMMM d, yyyy",
                                          u"yyyy-MM-dd",
                                          u"d 'of' MMMM",
                                          u"''yy",
                                          u"'it''s' d",
                                          u"'open",
                                          u"hh:mm",
                                          u"g yyyy",
                                          u"g"};
  const std::u16string time_pictures[] = {
      u"HH", u"H",  u"hh",  u"hhh", u"h",          u"mm",      u"m",      u"ss",
      u"s",  u"tt", u"ttt", u"t",   u"h:mm:ss tt", u"HH'h'mm", u"'at' H", u"dd MM"};
  const PictureLocale &names = en_us_picture_locale();
  for (const SystemTime &t : times) {
    for (const std::u16string &p : date_pictures) {
      EXPECT_EQ(render_date_picture(t, p, names), platform::locale_date_picture(t, p))
          << wstring_to_utf8(p) << " " << t.year;
    }
    for (const std::u16string &p : time_pictures) {
      EXPECT_EQ(render_time_picture(t, p, names), platform::locale_time_picture(t, p))
          << wstring_to_utf8(p) << " " << t.hour;
    }
    // These three checks tie the fixed pictures to the locale's own default layouts, so they hold
    // only while the system runs in en-US.
    EXPECT_EQ(render_date_picture(t, u"M/d/yyyy", names),
              platform::locale_date(t, LocaleDateStyle::Short));
    EXPECT_EQ(render_date_picture(t, u"dddd, MMMM d, yyyy", names),
              platform::locale_date(t, LocaleDateStyle::Long));
    EXPECT_EQ(render_time_picture(t, u"h:mm:ss tt", names), platform::locale_time(t));
  }
  EXPECT_EQ(platform::locale_thousands_separator(), u",");
#endif
}

// --- File times --------------------------------------------------------

constexpr std::uint64_t ticks_per_second = 10000000;
// 2024-03-05 12:00:00 UTC as a file time.
constexpr std::uint64_t noon_2024_03_05 = 13354113600ull * ticks_per_second;

TEST(FileTime, LocalTimeAndStrftime) {
  SystemTime local;
  ASSERT_TRUE(filetime_to_local_systemtime(noon_2024_03_05, local));
  EXPECT_EQ(local.year, 2024);
  EXPECT_EQ(local.month, 3);
  EXPECT_TRUE(local.day >= 4 && local.day <= 6); // whatever the time zone
  const std::u16string date = format_local_time(noon_2024_03_05, "%Y-%m-%d");
  // The first ten units of the ISO text are the yyyy-MM-dd part, so both sides must name the same
  // local day in whatever zone the test runs.
  EXPECT_EQ(date, format_iso_date_time(local, false).substr(0, 10));
  EXPECT_EQ(format_local_time(noon_2024_03_05, "%A"),
            render_date_picture(local, u"dddd", en_us_picture_locale()));
  // The day of the year and the week numbers count from 1 January (2024 is
  // a leap year that begins on a Monday).
  const int day_of_year = 31 + 29 + local.day;
  // January and February 2024 have 31 + 29 = 60 days, so 5 March is day 65. %j writes three
  // digits, and days 64 to 66 all need exactly one leading zero, as in 065.
  EXPECT_EQ(format_local_time(noon_2024_03_05, "%j"),
            utf8_to_wstring("0" + std::to_string(day_of_year)));
  // %W counts weeks from the first Monday, here 1 January, so days 1 to 7 are week 1. For day 65
  // this gives (65 + 6) / 7 = 10 in integer division; days 64 and 66 also give 10, so no padding
  // is needed.
  const int monday_weeks = (day_of_year + 6) / 7;
  EXPECT_EQ(format_local_time(noon_2024_03_05, "%W"),
            utf8_to_wstring(std::to_string(monday_weeks)));
}

TEST(FileTime, FailuresGiveEmptyText) {
  EXPECT_EQ(format_local_time(0, "%Y"), u""); // 1601: before 1900
  EXPECT_EQ(format_local_time(noon_2024_03_05, nullptr), u"");
  EXPECT_EQ(format_local_time(noon_2024_03_05, ""), u"");
  std::string long_format;
  for (int i = 0; i < 25; ++i)
    long_format += "%Y"; // exactly 100 bytes of text
  // 25 years of four digits make 100 bytes, one more than the longest text accepted; the result
  // must be empty, not cut.
  EXPECT_EQ(format_local_time(noon_2024_03_05, long_format.c_str()), u"");
  // Dropping the last %Y leaves 24 * 4 = 96 bytes of text, and the three letters bring it to 99,
  // the longest that still comes out.
  long_format.resize(long_format.size() - 2);
  long_format += "abc"; // 99 bytes fit
  EXPECT_EQ(format_local_time(noon_2024_03_05, long_format.c_str()).size(), 99u);
  // An unknown conversion would end the process in some C runtimes.
  EXPECT_EQ(format_local_time(noon_2024_03_05, "%Y %Q"), u"");
  EXPECT_EQ(format_local_time(noon_2024_03_05, "%F"), u""); // C99: not in every runtime
  EXPECT_EQ(format_local_time(noon_2024_03_05, "%Ey"), u"");
  // A lone percent sign has no conversion letter after it, so a check of the format must not read
  // beyond the end of the string.
  EXPECT_EQ(format_local_time(noon_2024_03_05, "%"), u"");
  SystemTime local;
  // This value has just the top bit set, the first one that would be negative as a signed 64-bit
  // number. Windows refuses file times from here up, and the function must report that by
  // returning false.
  EXPECT_FALSE(filetime_to_local_systemtime(0x8000000000000000ull, local));
}

} // namespace
