/*
 * Checks the calendar arithmetic behind the lists against fixed dates, std::chrono and itself. A
 * file's MM/DD/YY text goes through FileDateToDate, which needs today's year to choose the
 * century, then through DayCount, and FileAge compares the result with today's count. The day
 * table answers the same question by lookup and is held to DayCount's numbers. The tests share no
 * state and can run in any order.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "lists/daynumber.h"

namespace {

TEST(ListsDayNumber, JulianDayNumbers) {
  // The number is the Julian Day Number cut to its low 16 bits: 2451545 for 1 January 2000 becomes
  // 26713.
  EXPECT_EQ(DayNumber(1, 1, 2000), 2451545 % 65536);
  EXPECT_EQ(DayNumber(31, 12, 1999), DayNumber(1, 1, 2000) - 1);
  EXPECT_EQ(DayNumber(29, 2, 2000), DayNumber(28, 2, 2000) + 1);
  EXPECT_EQ(DayNumber(1, 3, 2000), DayNumber(29, 2, 2000) + 1);
}

// Every date from 1 March 1900 for two centuries follows its predecessor.
TEST(ListsDayNumber, ConsecutiveDatesForTwoCenturies) {
  using namespace std::chrono;
  sys_days first = year{1900} / March / 2;
  sys_days last = year{2100} / February / 28;
  uint16_t previous = DayNumber(1, 3, 1900);
  for (sys_days d = first; d <= last; d += days{1}) {
    year_month_day ymd{d};
    uint16_t n = DayNumber(static_cast<int16_t>(static_cast<unsigned>(ymd.day())),
                           static_cast<int16_t>(static_cast<unsigned>(ymd.month())),
                           static_cast<int16_t>(static_cast<int>(ymd.year())));
    // The range covers about 73,000 days, more than 16 bits can count, so the number wraps on the
    // way. The cast back to uint16_t makes the step from 65535 to 0 come out as 1.
    ASSERT_EQ(static_cast<uint16_t>(n - previous), 1) << static_cast<int>(ymd.year());
    previous = n;
  }
}

// The latest year with those two digits that is not more than one year
// after today's.
TEST(ListsDayNumber, YearPlacedUpToNextYear) {
  struct Case {
    int yy, todayYear, year;
  } cases[] = {
      {27, 2026, 2027}, {28, 2026, 1928}, {75, 2026, 1975}, {0, 2026, 2000}, {26, 2026, 2026},
      {0, 1999, 2000},  {1, 1999, 1901},  {99, 1999, 1999}, {1, 2000, 2001}, {2, 2000, 1902},
      {99, 2000, 1999}, {0, 2000, 2000},  {-5, 2026, 1995}, {0, 2099, 2100}, {1, 2099, 2001},
  };
  // In 2026 the limit is 2027, so 27 gives 2027 while 28 falls back to 1928.
  for (const Case& c : cases)
    EXPECT_EQ(PlaceYear(static_cast<int16_t>(c.yy), c.todayYear), c.year)
        << c.yy << " in " << c.todayYear;
}

TEST(ListsDayNumber, FileDateParts) {
  struct Case {
    const char* fileDate;
    int month, day, year;
  } cases[] = {
      {"03/01/91", 3, 1, 1991}, {" 3/ 1/91", 3, 1, 1991}, {"+3/-1/91", 3, -1, 1991},
      {"3/1/91", 0, 0, 1900},   {"ab/cd/ef", 0, 0, 1900}, {"        ", 0, 0, 1900},
      {"", 0, 0, 1900},         {"12/31", 12, 31, 1900},  {"1 /2 /3 ", 0, 0, 1900},
  };
  // The parts sit at fixed columns, so the unpadded 3/1/91 yields nothing. An unreadable part
  // counts as 0, and year 00 seen from 1991 is 1900. A leading blank or sign is accepted, a
  // trailing blank is not.
  for (const Case& c : cases) {
    FullDate d = FileDateToDate(c.fileDate, 1991);
    EXPECT_EQ(d.month, c.month) << c.fileDate;
    EXPECT_EQ(d.day, c.day) << c.fileDate;
    EXPECT_EQ(d.year, c.year) << c.fileDate;
  }
}

TEST(ListsDayNumber, AgesAcrossCenturies) {
  struct Case {
    platform::Date today;
    const char* fileDate;
    int age;
  } cases[] = {
      {{2000, 1, 5, 3}, "12/20/99", 16},      {{2000, 1, 5, 3}, "01/05/00", 0},
      {{2000, 1, 1, 6}, "12/31/99", 1},       {{1999, 12, 31, 5}, "12/31/99", 0},
      {{2026, 12, 22, 2}, "05/12/95", 11547}, {{1991, 3, 4, 1}, "03/05/91", -1},
      {{1999, 12, 31, 5}, "01/01/00", -1},    {{2026, 3, 4, 3}, "03/04/36", 32872},
      {{2026, 3, 4, 3}, "12/28/75", 18329},   {{2026, 3, 4, 3}, "03/05/26", -1},
      {{2026, 3, 4, 3}, "03/04/27", -365},    {{2000, 1, 1, 6}, "01/01/01", -366},
      {{2000, 1, 1, 6}, "01/02/02", 35793},
  };
  for (const Case& c : cases) {
    const platform::Date& t = c.today;
    FullDate d = FileDateToDate(c.fileDate, t.year);
    // A file dated after today gets a negative age. 03/04/36 seen from 2026 means 1936, 32872 days
    // back, which is too many for a signed 16-bit result.
    int32_t age = FileAge(DayCount(static_cast<int16_t>(t.day), static_cast<int16_t>(t.month),
                                   static_cast<int16_t>(t.year)),
                          DayCount(d.day, d.month, d.year));
    EXPECT_EQ(age, c.age) << c.fileDate << " on " << t.year;
  }
}

// The run's table gives DayCount's number for every two-digit month, day
// and year, the year placed around today as PlaceYear places it.
TEST(ListsDayNumber, TableGivesDayNumbers) {
  for (int todayYear : {1991, 1999, 2000, 2026, 2099}) {
    DayTable table;
    FillDayTable(table, todayYear);
    // Impossible months and days such as 0 or 99 are compared too, so the table must agree with
    // DayCount even on malformed dates.
    for (int16_t yy = 0; yy < 100; ++yy)
      for (int16_t month = 0; month < 100; ++month)
        for (int16_t day = 0; day < 100; ++day)
          ASSERT_EQ(TableDayCount(table, day, month, yy),
                    DayCount(day, month, PlaceYear(yy, todayYear)))
              << month << "/" << day << "/" << yy << " in " << todayYear;
  }
}

TEST(ListsDayNumber, DateStamps) {
  EXPECT_EQ(DateStamp({1991, 3, 4, 1}), "Monday 03/04/91");
  EXPECT_EQ(DateStamp({1991, 7, 9, 2}), "Tuesday 07/09/91");
  EXPECT_EQ(DateStamp({2005, 12, 25, 0}), "Sunday 12/25/05");
  const char* names[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                         "Thursday", "Friday", "Saturday"};
  // Weekday 0 is Sunday, the same numbering as the last field of platform::Date.
  for (int d = 0; d < 7; ++d) EXPECT_EQ(WeekdayName(d), names[d]);
}

}  // namespace
