// The date and the clocks, read from the system.
#include "platform/sys/clock.h"

#include <time.h>

#include "platform/sys/syscalls.h"

namespace dos {

platform::Date Today() { return platform::TheHost().Today(); }

platform::Date SystemDate() {
  timespec clock{};
  sys::ClockGetTime(CLOCK_REALTIME, &clock);
  std::time_t now = clock.tv_sec;
  std::tm local{};
  platform::Date date;
  if (!sys::LocalTime(&now, &local)) return date;
  date.year = local.tm_year + 1900;
  date.month = local.tm_mon + 1;
  date.day = local.tm_mday;
  date.dayOfWeek = local.tm_wday;
  date.hour = local.tm_hour;
  date.minute = local.tm_min;
  date.second = local.tm_sec;
  date.utcOffsetMinutes = static_cast<int>(local.tm_gmtoff / 60);
  return date;
}

int64_t ClockNs() {
  timespec now{};
  sys::ClockGetTime(CLOCK_REALTIME, &now);
  return NsOf(now);
}

int64_t MonotonicNs() {
  timespec now{};
  sys::ClockGetTime(CLOCK_MONOTONIC, &now);
  return NsOf(now);
}

int64_t CoarseClockNs() {
  timespec now{};
  sys::ClockGetTime(CLOCK_REALTIME_COARSE, &now);
  return NsOf(now);
}

void PollPause() {
  timespec pause{0, 20'000'000};
  sys::NanoSleep(&pause);  // a signal ends it early
}

}  // namespace dos
