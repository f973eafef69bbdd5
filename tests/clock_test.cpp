#include "platform/sys/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

namespace {

TEST(DosSystemDate, IsTodayWithItsWeekday) {
  using namespace std::chrono;
  platform::Date d = dos::SystemDate();
  year_month_day ymd{year(d.year), month(unsigned(d.month)), day(unsigned(d.day))};
  ASSERT_TRUE(ymd.ok());
  EXPECT_EQ(weekday(sys_days(ymd)).c_encoding(), unsigned(d.dayOfWeek));
  auto utc = floor<days>(system_clock::now());
  EXPECT_LE(abs((sys_days(ymd) - utc).count()), 1);
}

}  // namespace
