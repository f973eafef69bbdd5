/*
 * Checks the date of the system clock, first against the C++ library's calendar, then against
 * fixed dates with clock_gettime replaced by a function that reports fakeSeconds. The second test
 * sets that variable before each read and puts the call and TZ back at its end, as the whole
 * process shares them.
 */
#include "platform/sys/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/sys/syscalls.h"

namespace {

TEST(DosSystemDate, IsTodayWithItsWeekday) {
  using namespace std::chrono;
  platform::Date d = dos::SystemDate();
  year_month_day ymd{year(d.year), month(unsigned(d.month)), day(unsigned(d.day))};
  ASSERT_TRUE(ymd.ok());
  EXPECT_EQ(weekday(sys_days(ymd)).c_encoding(), unsigned(d.dayOfWeek));
  // This day is in UTC and read later, so a local date or a midnight in between may differ by one.
  auto utc = floor<days>(system_clock::now());
  EXPECT_LE(abs((sys_days(ymd) - utc).count()), 1);
}

// A clock that stands at fakeSeconds.
int64_t fakeSeconds = 0;
int FakeClock(clockid_t, timespec* now) {
  now->tv_sec = static_cast<time_t>(fakeSeconds);
  now->tv_nsec = 0;
  return 0;
}

// The clock past the 32-bit seconds of 2038 (on a 32-bit system too), in UTC.
TEST(DosSystemDate, PastTheYear2038) {
  const struct {
    int64_t seconds;
    platform::Date date;
  } cases[] = {
      {2147483647, {2038, 1, 19, 2}},          // the last second of 32 bits
      {2147483648 + 43200, {2038, 1, 19, 2}},  // past it
      {2209032000, {2040, 1, 1, 0}},
      {4102488000, {2100, 1, 1, 5}},
  };
  const char* tz = std::getenv("TZ");
  // Copied because the setenv below may invalidate the string getenv returned; afterwards tz only
  // tells whether TZ was set.
  std::string oldTz = tz ? tz : "";
  ::setenv("TZ", "UTC0", 1);
  ::tzset();
  EXPECT_TRUE(sys::SetCall("clock_gettime", FakeClock));
  for (const auto& c : cases) {
    fakeSeconds = c.seconds;
    platform::Date d = dos::SystemDate();
    EXPECT_EQ(d.year, c.date.year) << c.seconds;
    EXPECT_EQ(d.month, c.date.month) << c.seconds;
    EXPECT_EQ(d.day, c.date.day) << c.seconds;
    EXPECT_EQ(d.dayOfWeek, c.date.dayOfWeek) << c.seconds;
  }
  sys::ResetCall("clock_gettime");
  if (tz)
    ::setenv("TZ", oldTz.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}

}  // namespace
