// Day numbers, file ages and the printed date stamp of a list.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/host.h"
#include "platform/types.h"

struct FullDate {
  int16_t day = 0, month = 0, year = 0;
};

// The low 16 bits of the date's Julian day number (exact from 1 March 1900
// for two centuries; any input gives some number).
uint16_t DayNumber(int16_t day, int16_t month, int16_t year);

// Today's DayNumber minus the file's, read as a signed 16-bit number: a file
// dated after today has a negative age.
inline int16_t FileAge(uint16_t today, uint16_t file) {
  return static_cast<int16_t>(static_cast<uint16_t>(today - file));
}

// The full year of a two-digit year: 1900, 2000 or 2100 plus yy, whichever
// lies nearest to todayYear, the earlier on a tie.
int16_t PlaceYear(int16_t yy, int todayYear);

// The DayNumbers of the dates of one run by table, for the two-digit years
// placed around its today: DayNumber(day, month, PlaceYear(yy, todayYear))
// is the low 16 bits of month[month].days + year[month[month].row + yy] +
// day, the year's row 100 for January and February (counted with the year
// before), 0 for any other month.
struct DayTable {
  struct Month {
    uint16_t days = 0;
    uint8_t row = 0;
  };
  Month month[100] = {};
  uint16_t year[200] = {};
};
void FillDayTable(DayTable& table, int todayYear);

// The DayNumber of day, month (both below 100) and two-digit year yy.
inline uint16_t TableDayNumber(const DayTable& table, unsigned day, unsigned month, unsigned yy) {
  const DayTable::Month& m = table.month[month];
  return static_cast<uint16_t>(m.days + table.year[m.row + yy] + day);
}

// A FileDate "mm/dd/yy" as a date; parts that do not convert count as 0.
FullDate FileDateToDate(std::string_view fileDate, int todayYear);

// The weekday name of day 0 (Sunday) to 6.
std::string_view WeekdayName(int dayOfWeek);

// "Monday 03/04/91".
ShortString DateStamp(const platform::Date& today);
