// Day numbers, file ages and the printed date stamp of a list.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos/types.h"
#include "platform/sys/host.h"

struct FullDate {
  int16_t day = 0, month = 0, year = 0;
};

// The date's day count by the Julian day number formula (the Julian day
// number itself from 1 March 1900 for two centuries; any input gives some
// number).
int32_t DayCount(int16_t day, int16_t month, int16_t year);
// Its low 16 bits.
uint16_t DayNumber(int16_t day, int16_t month, int16_t year);

// Today's day count minus the file's: a file dated after today has a
// negative age. With every year placed within a century of today the
// difference is the true one, so nothing wraps.
inline int32_t FileAge(int32_t today, int32_t file) { return today - file; }

// The full year of a two-digit year (taken modulo 100): the latest year
// with those last two digits that is not more than one year after
// todayYear. In 2026, 27 is 2027 and 28 is 1928.
int16_t PlaceYear(int16_t yy, int todayYear);

// The day counts of the dates of one run by table, for the two-digit years
// placed around its today: DayCount(day, month, PlaceYear(yy, todayYear))
// is month[month].days + year[month[month].row + yy] + day, the year's row
// 100 for January and February (counted with the year before), 0 for any
// other month.
struct DayTable {
  struct Month {
    int32_t days = 0;
    uint8_t row = 0;
  };
  Month month[100] = {};
  int32_t year[200] = {};
};
void FillDayTable(DayTable& table, int todayYear);

// The DayCount of day, month (both below 100) and two-digit year yy.
inline int32_t TableDayCount(const DayTable& table, unsigned day, unsigned month, unsigned yy) {
  const DayTable::Month& m = table.month[month];
  return m.days + table.year[m.row + yy] + static_cast<int32_t>(day);
}

// A FileDate "mm/dd/yy" as a date; parts that do not convert count as 0.
FullDate FileDateToDate(std::string_view fileDate, int todayYear);

// The weekday name of day 0 (Sunday) to 6.
std::string_view WeekdayName(int dayOfWeek);

// "Monday 03/04/91".
ShortString DateStamp(const platform::Date& today);
