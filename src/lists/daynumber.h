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
int16_t FileAge(uint16_t today, uint16_t file);

// The full year of a two-digit year: 1900, 2000 or 2100 plus yy, whichever
// lies nearest to todayYear, the earlier on a tie.
int16_t PlaceYear(int16_t yy, int todayYear);

// A FileDate "mm/dd/yy" as a date; parts that do not convert count as 0.
FullDate FileDateToDate(std::string_view fileDate, int todayYear);

// The weekday name of day 0 (Sunday) to 6.
std::string_view WeekdayName(int dayOfWeek);

// "Monday 03/04/91".
ShortString DateStamp(const platform::Date& today);
