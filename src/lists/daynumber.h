// Day numbers, file ages and the printed date stamp of a list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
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

// The parts of a FileDate of two digits at 0, 3 and 6 ("mm/dd/yy", nearly
// every date), as FileDateToDate reads them, the year not placed.
struct DigitDate {
  unsigned month, day, yy;
};
// Reads such a date (size bytes at text) eight bytes at once; false for any
// other text, which FileDateToDate reads.
inline bool ReadDigitDate(const char* text, std::size_t size, DigitDate& date) {
  // The bytes that hold digits, and their tests: a byte b is a digit when
  // b & 0xF0 is 0x30 and so is (b + 6) & 0xF0.
  constexpr uint64_t kDigitBytes = 0xFFFF00FFFF00FFFFull;
  constexpr uint64_t kHighNibbles = 0xF0F000F0F000F0F0ull;
  constexpr uint64_t kZeros = 0x3030003030003030ull;
  constexpr uint64_t kSixes = 0x0606000606000606ull;
  if (size != 8) return false;
  uint64_t w;
  std::memcpy(&w, text, sizeof w);
  w &= kDigitBytes;
  if ((w & kHighNibbles) != kZeros || ((w + kSixes) & kHighNibbles) != kZeros) return false;
  // Each byte a digit's value, then each pair's first byte ten times it plus
  // the second: mm in byte 0, dd in byte 3, yy in byte 6.
  uint64_t v = w - kZeros;
  uint64_t pairs = v * 10 + (v >> 8);
  date = {static_cast<unsigned>(pairs) & 0xFF, static_cast<unsigned>(pairs >> 24) & 0xFF,
          static_cast<unsigned>(pairs >> 48) & 0xFF};
  return true;
}

// The days of each month (1 to 12) of a year that is not a leap year.
constexpr int8_t kMonthLengths[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
inline bool LeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The weekday name of day 0 (Sunday) to 6.
std::string_view WeekdayName(int dayOfWeek);

// "Monday 03/04/91".
ShortString DateStamp(const platform::Date& today);
