/*
 * Turns dates into day counts that can be subtracted to give ages, and forms the printed date
 * stamp. FileDateToDate splits a date text and places its two-digit year through PlaceYear;
 * DayCount makes one number of such parts. FillDayTable spreads the same sum over two tables, so
 * its arithmetic must stay in step with DayCount.
 */
#include "lists/daynumber.h"

#include <algorithm>
#include <string>

int32_t DayCount(int16_t day, int16_t month, int16_t year) {
  int32_t y = year;
  int32_t m = month + 1;
  // January and February count as months 13 and 14 of the year before, which puts the leap day at
  // the end of the counted year. 1 March 2000 gives 122 + 730500 + 1 + 1720982 = 2451605.
  if (month == 1 || month == 2) {
    y = year - 1;
    m = month + 13;
  }
  // trunc(30.6001 m) and trunc(365.25 y), exactly, truncated toward zero.
  int32_t a = m * 306001 / 10000;
  int32_t b = y * 36525 / 100;
  return a + b + day + 1720982;
}

uint16_t DayNumber(int16_t day, int16_t month, int16_t year) {
  return static_cast<uint16_t>(static_cast<uint32_t>(DayCount(day, month, year)) & 0xFFFF);
}

// DayCount's sum in two parts: the month's, and the year's with the constant.
void FillDayTable(DayTable& table, int todayYear) {
  // Months 0 and 13 to 99 get entries too, since two digits can spell them.
  for (int32_t month = 0; month < 100; ++month) {
    bool early = month == 1 || month == 2;
    int32_t m = early ? month + 13 : month + 1;
    table.month[month] = {m * 306001 / 10000, early ? uint8_t{100} : uint8_t{0}};
  }
  for (int16_t yy = 0; yy < 100; ++yy) {
    for (int32_t earlier : {0, 1}) {
      int32_t y = PlaceYear(yy, todayYear) - earlier;
      table.year[100 * earlier + yy] = y * 36525 / 100 + 1720982;
    }
  }
}

int16_t PlaceYear(int16_t yy, int todayYear) {
  int latest = todayYear + 1;
  int below = ((latest - yy) % 100 + 100) % 100;  // years back to the last one ending in yy
  return static_cast<int16_t>(latest - below);
}

// A signed decimal number after leading spaces; anything else gives 0.
static int16_t DatePart(std::string_view text, std::size_t from) {
  std::string_view part = from < text.size() ? text.substr(from, 2) : std::string_view{};
  if (part.size() == 2 && part[0] >= '0' && part[0] <= '9' && part[1] >= '0' && part[1] <= '9')
    return static_cast<int16_t>((part[0] - '0') * 10 + (part[1] - '0'));
  // Signed, padded or short parts come here: " 5" gives 5, "-5" gives -5, but "5 " gives 0 because
  // the trailing space is no digit.
  std::size_t i = 0;
  while (i < part.size() && part[i] == ' ') ++i;
  bool negative = false;
  if (i < part.size() && (part[i] == '+' || part[i] == '-')) negative = part[i++] == '-';
  if (i == part.size()) return 0;
  int value = 0;
  for (; i < part.size(); ++i) {
    if (part[i] < '0' || part[i] > '9') return 0;
    value = value * 10 + (part[i] - '0');
  }
  return static_cast<int16_t>(negative ? -value : value);
}

FullDate FileDateToDate(std::string_view fileDate, int todayYear) {
  FullDate date;
  date.month = DatePart(fileDate, 0);
  date.day = DatePart(fileDate, 3);
  date.year = PlaceYear(DatePart(fileDate, 6), todayYear);
  return date;
}

std::string_view WeekdayName(int dayOfWeek) {
  static constexpr std::string_view kNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                 "Thursday", "Friday", "Saturday"};
  // The remainder of a negative number is not positive, so 7 is added before the second one: -1
  // gives 6, Saturday.
  return kNames[((dayOfWeek % 7) + 7) % 7];
}

static ShortString TwoDigits(int value) {
  ShortString s = std::to_string(value);
  if (value < 10) s.insert(0, 1, '0');
  return s;
}

ShortString DateStamp(const platform::Date& today) {
  ShortString yy = std::to_string(today.year);
  // Cutting the text keeps a leading zero: 2005 leaves "05".
  yy.erase(0, std::min<std::size_t>(2, yy.size()));
  ShortString stamp(WeekdayName(today.dayOfWeek));
  return stamp + " " + TwoDigits(today.month) + "/" + TwoDigits(today.day) + "/" + yy;
}
